// The library's index as the extensions see it: identifiers, sizes, dates, smart albums,
// authorization and fetch options, against fixture libraries imported for real.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <thread>

#include "foundation/Log.h"
#include "foundation/Sqlite.h"
#include "photos/LibraryFixture.h"
#include "photos/PHAsset.h"
#include "photos/PHAssetCollection.h"
#include "photos/PHPhotoLibrary.h"

using namespace photos;
using fixture::TempFolder;
namespace fs = std::filesystem;

namespace {

// Keeps the order in which the result enumerates its objects, so a test that compares two of these
// lists checks order as well as membership.
std::vector<std::string> identifiers(const PHFetchResult<PHAsset>& result) {
  std::vector<std::string> ids;
  result.enumerateObjectsUsingBlock(
      [&](const std::shared_ptr<PHAsset>& asset, std::size_t, bool*) { ids.push_back(asset->localIdentifier()); });
  return ids;
}

// The chosen library path is static state shared by the whole program. TearDown clears it so that
// one test's folder does not become the next test's library.
class LibraryTest : public ::testing::Test {
 protected:
  // Only the folder is handed over, not the Library object. The test keeps its own object for
  // edits, and the fetch classes have to find the same index through the path.
  void use(const std::shared_ptr<Library>& library) { PHPhotoLibrary::setLibraryPath(library->folder()); }
  void TearDown() override { PHPhotoLibrary::setLibraryPath({}); }
  // gtest destroys the fixture after the test body and TearDown, so this outlives the Library
  // objects that tests hold as locals.
  TempFolder folder;
};

TEST_F(LibraryTest, IdentifiersComeFromContentAndSurviveReimport) {
  // The two photos differ in date and in the last argument, so identifiers taken from content have
  // to differ too.
  auto built = fixture::buildLibrary(folder, {fixture::plain("a.jpg", 40, 30, "2026:01:01 10:00:00", 10),
                                              fixture::plain("b.jpg", 40, 30, "2026:01:02 10:00:00", 20)});
  use(built.library);
  auto first = identifiers(PHAsset::fetchAssetsWithOptions());
  ASSERT_EQ(first.size(), 2u);
  for (const auto& id : first) {
    // regex_match needs the whole string to fit: a UUID in capital hex digits, then /L0/001, with
    // nothing before or after.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}/L0/001")))
        << id;
    EXPECT_EQ(id.find('_'), std::string::npos);
  }
  EXPECT_NE(first[0], first[1]);

  // A new library over copies of the same files, elsewhere, gives the same identifiers.
  std::filesystem::create_directories(folder / "copies");
  // One copy gets a new name and the other keeps its own, so an identifier built from folder or
  // file name would show up as a difference.
  std::filesystem::copy_file(folder / "photos/a.jpg", folder / "copies/renamed-a.jpg");
  std::filesystem::copy_file(folder / "photos/b.jpg", folder / "copies/b.jpg");
  auto other = Library::open(folder / "other", Library::OpenMode::create);
  ASSERT_TRUE(other);
  ASSERT_TRUE(importFolder(**other, folder / "copies"));
  (void)(*other)->setAuthorizationStatus(3);
  // The status of 3 set just above matters: fetches return nothing under statuses such as 0, as
  // the table in AuthorizationDecidesWhatFetchesSee shows.
  use(*other);
  // The order has to match as well. It does because it follows the capture dates inside the files,
  // which copying leaves alone.
  EXPECT_EQ(identifiers(PHAsset::fetchAssetsWithOptions()), first);
}

TEST_F(LibraryTest, SizesFollowOrientationAndDatesFallBack) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // Stored as 80 x 40. Orientation 6 turns it by a quarter, so the library has to report 40 x 80.
  fixture::Photo rotated = fixture::plain("rotated.jpg", 80, 40, "2026:03:01 08:00:00");
  rotated.orientation = 6;  // stored landscape, shown portrait
  fixture::Photo undated = fixture::plain("undated.jpg", 30, 20, "", 40);
  // Removes the date altogether, which is not the same as leaving an empty one; the import then
  // has to fall back to the file's time.
  undated.dateTimeOriginal.reset();
  fixture::writePhoto(folder / "photos/undated.jpg", undated);
  // Dated by its file: a modification time after the other photo's capture date.
  timespec times[2] = {{1800000000, 0}, {1800000000, 0}};
  // The second entry of times is the modification time. This has to come after the photo is
  // written, which would change the time again, and before buildLibrary imports the folder.
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "photos/undated.jpg").c_str(), times, 0), 0);
  auto built = fixture::buildLibrary(folder, {rotated});
  use(built.library);

  auto assets = PHAsset::fetchAssetsWithOptions();
  // Only rotated was passed to buildLibrary. The second asset is undated.jpg, picked up because it
  // already lay in the photos folder.
  ASSERT_EQ(assets.count(), 2u);
  // Without sort descriptors the newest comes first: 1800000000 is later than 1772352000, so the
  // photo dated by its file leads.
  auto byFile = assets[0];
  auto portrait = assets[1];
  EXPECT_EQ(byFile->pixelWidth(), 30);
  EXPECT_EQ(byFile->creationDate()->secondsSince1970, 1800000000);
  EXPECT_EQ(portrait->pixelWidth(), 40);
  EXPECT_EQ(portrait->pixelHeight(), 80);
  EXPECT_EQ(portrait->mediaType(), PHAssetMediaTypeImage);
  // The capture date names no zone, so TZ is set to UTC at the start. 1767225600 for 1 January
  // 2026, plus 59 days and 8 hours, gives this number.
  EXPECT_EQ(portrait->creationDate()->secondsSince1970, 1772352000);  // 2026-03-01 08:00:00 UTC
}

TEST_F(LibraryTest, SmartAlbumsAreClassifiedFromMetadataAndEditableByHand) {
  struct Case {
    fixture::Photo photo;
    std::vector<int> albums;
  };
  // The model name is this photo's only sign of a front camera. Its capitals check that the word
  // is matched whatever its case.
  fixture::Photo frontInModel = fixture::plain("model.jpg", 32, 32, "2026:01:05 10:00:00", 50);
  frontInModel.model = "Phone FRONT camera";
  // Half a second must stay out of album 215 while exactly one second, below, must join it.
  // Together they pin the limit: one second counts as long.
  fixture::Photo shortExposure = fixture::plain("short.jpg", 32, 32, "2026:01:06 10:00:00", 60);
  shortExposure.exposureTime = std::pair{1, 2};
  fixture::Photo oneSecond = fixture::plain("one.jpg", 32, 32, "2026:01:07 10:00:00", 70);
  oneSecond.exposureTime = std::pair{1, 1};
  std::vector<Case> cases = {
      {fixture::selfie("selfie.jpg", "2026:01:01 10:00:00", 10), {210}},
      {frontInModel, {210}},
      {fixture::depthPhoto("depth.jpg", "2026:01:02 10:00:00", 20), {212}},
      {fixture::longExposure("long.jpg", "2026:01:03 10:00:00", 30), {215}},
      {oneSecond, {215}},
      {shortExposure, {}},
      {fixture::plain("plain.jpg", 32, 32, "2026:01:04 10:00:00", 40), {}},
  };
  std::vector<fixture::Photo> photos;
  for (const auto& c : cases) photos.push_back(c.photo);
  auto built = fixture::buildLibrary(folder, photos);
  ASSERT_EQ(built.summary.imported, cases.size());
  for (const auto& c : cases) {
    // The outer value() is for a read that worked; the record inside may still be empty, which the
    // next line checks.
    auto record = built.library->assetAtPath((folder / ("photos/" + c.photo.name)).string()).value();
    ASSERT_TRUE(record) << c.photo.name;
    // Compares the full list, so an extra album fails as surely as a missing one. An empty list
    // means the photo belongs to none.
    EXPECT_EQ(built.library->albumsOf(record->localIdentifier).value(), c.albums) << c.photo.name;
  }

  use(built.library);
  auto selfies = PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionTypeSmartAlbum, 210);
  ASSERT_EQ(selfies.count(), 1u);
  // selfie.jpg and model.jpg.
  EXPECT_EQ(PHAsset::fetchAssetsInAssetCollection(*selfies.firstObject()).count(), 2u);

  // By hand: a plain photo joins, a selfie leaves, and a new import does not put it back.
  auto plainId = built.library->assetAtPath((folder / "photos/plain.jpg").string()).value()->localIdentifier;
  auto selfieId = built.library->assetAtPath((folder / "photos/selfie.jpg").string()).value()->localIdentifier;
  ASSERT_TRUE(built.library->setAlbumMember(210, plainId, true));
  ASSERT_TRUE(built.library->setAlbumMember(210, selfieId, false));
  // The same folder again: the classification would still call selfie.jpg a selfie, so this shows
  // that a choice made by hand outlasts it.
  ASSERT_TRUE(importFolder(*built.library, folder / "photos"));
  auto members = identifiers(PHAsset::fetchAssetsInAssetCollection(*selfies.firstObject()));
  // Both lists are sorted because identifiers come from content and their order says nothing about
  // which photo is which.
  std::sort(members.begin(), members.end());
  auto modelId = built.library->assetAtPath((folder / "photos/model.jpg").string()).value()->localIdentifier;
  // plain.jpg was added by hand, model.jpg is still there from its metadata, and selfie.jpg stays
  // out.
  std::vector<std::string> expected = {plainId, modelId};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(members, expected);
  EXPECT_FALSE(built.library->setAlbumMember(210, "no-such-asset", true));
}

// Status 3 sees everything and 4 only the limited selection. The other statuses tried, including
// the unknown 7 and -1, see nothing.
TEST_F(LibraryTest, AuthorizationDecidesWhatFetchesSee) {
  auto built = fixture::buildLibrary(folder, {fixture::selfie("s1.jpg", "2026:01:01 10:00:00", 10),
                                              fixture::plain("p1.jpg", 32, 32, "2026:01:02 10:00:00", 20),
                                              fixture::plain("p2.jpg", 32, 32, "2026:01:03 10:00:00", 30)});
  use(built.library);
  auto limitedId = built.library->assetAtPath((folder / "photos/p1.jpg").string()).value()->localIdentifier;
  // The selection is stored apart from the status: it is made once here and must still hold when
  // the loop reaches status 4.
  ASSERT_TRUE(built.library->setLimitedSelection(limitedId, true));

  struct Case {
    int status;
    std::size_t images;
    std::size_t collections;
  };
  for (const Case& c :
       std::vector<Case>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 3, 1}, {4, 1, 1}, {7, 0, 0}, {-1, 0, 0}}) {
    // The status changes through the test's own Library object while the fetch classes are in use,
    // so a status they remembered from the pass before would fail here.
    ASSERT_TRUE(built.library->setAuthorizationStatus(c.status));
    // Unknown numbers must read back as they were stored, not be turned into a known status.
    EXPECT_EQ(static_cast<int>(PHPhotoLibrary::authorizationStatus()), c.status);
    EXPECT_EQ(PHAsset::fetchAssetsWithMediaType(PHAssetMediaTypeImage).count(), c.images) << "status " << c.status;
    // Knowing an identifier is no way round the status. p1 is in the full library and in the
    // selection, so it is found exactly when images is not 0.
    EXPECT_EQ(PHAsset::fetchAssetsWithLocalIdentifiers({limitedId}).count(), c.images ? 1u : 0u)
        << "status " << c.status;
    EXPECT_EQ(PHAssetCollection::fetchAssetCollectionsWithType(2, 210).count(), c.collections) << "status " << c.status;
  }
  ASSERT_TRUE(built.library->setAuthorizationStatus(4));
  EXPECT_EQ(identifiers(PHAsset::fetchAssetsWithOptions()), std::vector<std::string>{limitedId});
  // The selfie is not in the limited selection, so its album reads empty.
  auto album = PHAssetCollection::fetchAssetCollectionsWithType(2, 210).firstObject();
  // The album itself is still found under status 4; only its contents are filtered.
  EXPECT_EQ(PHAsset::fetchAssetsInAssetCollection(*album).count(), 0u);
}

TEST_F(LibraryTest, FetchOptionsSortFilterAndLimit) {
  std::vector<fixture::Photo> photos;
  // p0 to p4 are dated 1 to 5 January, so a higher number means a newer photo.
  for (int i = 0; i < 5; ++i)
    photos.push_back(fixture::plain("p" + std::to_string(i) + ".jpg", 32, 32,
                                    "2026:01:0" + std::to_string(i + 1) + " 10:00:00", 10 + i));
  auto built = fixture::buildLibrary(folder, photos);
  use(built.library);
  auto idOf = [&](int i) {
    return built.library->assetAtPath((folder / ("photos/p" + std::to_string(i) + ".jpg")).string())
        .value()
        ->localIdentifier;
  };

  PHFetchOptions newest;
  newest.setSortDescriptors({NSSortDescriptor::sortDescriptorWithKey("creationDate", false)});
  newest.setPredicate(NSPredicate::predicateWithFormat("mediaType == %d", {1}));
  // The limit has to apply after sorting: of five photos, the three newest are p4, p3 and p2.
  newest.setFetchLimit(3);
  EXPECT_EQ(identifiers(PHAsset::fetchAssetsWithOptions(newest)),
            (std::vector<std::string>{idOf(4), idOf(3), idOf(2)}));

  PHFetchOptions oldest;
  // Ascending is the reverse of the default order, so a descriptor that was ignored would give p4
  // and p3 here.
  oldest.setSortDescriptors({NSSortDescriptor::sortDescriptorWithKey("creationDate", true)});
  oldest.setFetchLimit(2);
  EXPECT_EQ(identifiers(PHAsset::fetchAssetsWithOptions(oldest)), (std::vector<std::string>{idOf(0), idOf(1)}));

  PHFetchOptions videos;
  videos.setPredicate(NSPredicate::predicateWithFormat("mediaType == %d", {2}));
  EXPECT_EQ(PHAsset::fetchAssetsWithOptions(videos).count(), 0u);
  // The type asked for and the predicate must both hold. No asset is of type 1 and type 2 at once,
  // so nothing is left.
  EXPECT_EQ(PHAsset::fetchAssetsWithMediaType(PHAssetMediaTypeImage, videos).count(), 0u);

  // Has to exist before the fetch whose message it collects.
  foundation::LogCapture capture;
  PHFetchOptions unknown;
  unknown.setPredicate(NSPredicate::predicateWithFormat("mediaType == 1 OR 1 == 1"));
  // A predicate the library does not understand gives an empty result and one diagnostic. Ignoring
  // it would return all five photos.
  EXPECT_EQ(PHAsset::fetchAssetsWithOptions(unknown).count(), 0u);
  EXPECT_EQ(capture.diagnostics().size(), 1u);

  EXPECT_EQ(PHAsset::fetchAssetsWithLocalIdentifiers({idOf(2)}).firstObject()->localIdentifier(), idOf(2));
  EXPECT_EQ(PHAsset::fetchAssetsWithLocalIdentifiers({"00000000-0000-0000-0000-000000000000/L0/001"}).count(), 0u);
  // The quotes must stay part of the value looked up. Pasted into the SQL text, this would make
  // the condition true for each row.
  EXPECT_EQ(PHAsset::fetchAssetsWithLocalIdentifiers({"x' OR '1'='1"}).count(), 0u);
}

TEST_F(LibraryTest, EnumerationVisitsEveryObjectInOrderAndCanStop) {
  auto built = fixture::buildLibrary(folder, {fixture::plain("a.jpg", 32, 32, "2026:01:01 10:00:00", 1),
                                              fixture::plain("b.jpg", 32, 32, "2026:01:02 10:00:00", 2),
                                              fixture::plain("c.jpg", 32, 32, "2026:01:03 10:00:00", 3)});
  use(built.library);
  auto result = PHAsset::fetchAssetsWithOptions();
  std::vector<std::size_t> indices;
  result.enumerateObjectsUsingBlock([&](const std::shared_ptr<PHAsset>& asset, std::size_t index, bool* stop) {
    // Compares pointers: the block gets the very object that indexing returns, not an equal copy.
    EXPECT_EQ(asset, result[index]);
    indices.push_back(index);
    // The object that sets stop has been visited already, so indices 0 and 1 are recorded and 2 is
    // not.
    if (index == 1) *stop = true;
  });
  EXPECT_EQ(indices, (std::vector<std::size_t>{0, 1}));
  // An empty result has a null first object, so callers must check before using it.
  EXPECT_EQ(PHFetchResult<PHAsset>().firstObject(), nullptr);
}

TEST_F(LibraryTest, MissingOrForeignFoldersAreClearlyNoLibrary) {
  auto missing = Library::open(folder / "nowhere", Library::OpenMode::existing);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("does not exist"), std::string::npos) << missing.error().message;

  std::filesystem::create_directories(folder / "plain-folder");
  auto foreign = Library::open(folder / "plain-folder", Library::OpenMode::existing);
  ASSERT_FALSE(foreign);
  EXPECT_NE(foreign.error().message.find("not a photo library"), std::string::npos) << foreign.error().message;

  std::filesystem::create_directories(folder / "garbage");
  {
    // The inner block closes the stream, so the text is on disk before the library tries to open
    // it.
    std::ofstream out(folder / "garbage/Library.sqlite");
    out << "this is not a database, just text long enough to fill a header page............";
  }
  EXPECT_FALSE(Library::open(folder / "garbage", Library::OpenMode::existing));

  foundation::LogCapture capture;
  // Choosing a folder that does not exist raises nothing by itself; the calls below then answer
  // with status 0 and empty results.
  PHPhotoLibrary::setLibraryPath(folder / "nowhere");
  EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), 0);
  EXPECT_EQ(PHAsset::fetchAssetsWithOptions().count(), 0u);
  EXPECT_EQ(PHAsset::fetchAssetsWithOptions().count(), 0u);
  EXPECT_EQ(capture.diagnostics().size(), 1u);  // said once, not on every call
}

// Runs SQL on an index over a connection of its own, closed on return. A failed ASSERT here leaves
// only this function, and the calling test carries on.
void execute(const std::filesystem::path& index, const char* sql) {
  auto db = foundation::sql::Connection::open(index, {});
  ASSERT_TRUE(db) << db.error().message;
  auto ran = (*db)->exec(sql);
  EXPECT_TRUE(ran) << ran.error().message;
}

TEST_F(LibraryTest, OlderIndexesAreUpdatedAndNewerOnesRefused) {
  auto built = fixture::buildLibrary(folder, {fixture::plain("a.jpg", 32, 32, "2026:01:01 10:00:00")});
  // Lets go of the library before its index is altered from outside, so that the open below reads
  // the altered schema and version afresh.
  built.library.reset();
  fs::path index = folder / "library/Library.sqlite";
  // As the first version left it.
  execute(index,
          "DROP INDEX assets_by_type_date_covering; "
          "CREATE INDEX assets_by_type_date ON assets(media_type, creation_date DESC, local_identifier); "
          "PRAGMA user_version = 1;");
  auto updated = Library::open(folder / "library", Library::OpenMode::existing);
  ASSERT_TRUE(updated) << updated.error().message;
  // The photo imported before the change is still counted, so the update keeps the existing rows.
  EXPECT_EQ((*updated)->countAssets(1, false).value(), 1);
  // The arrow reaches the pointer held in the result, so this closes the library and does not
  // clear the result itself.
  updated->reset();
  execute(index, "PRAGMA user_version = 99;");
  auto newer = Library::open(folder / "library", Library::OpenMode::existing);
  ASSERT_FALSE(newer);
  EXPECT_NE(newer.error().message.find("newer version"), std::string::npos) << newer.error().message;
}

// The per-type counts are kept by the index itself; they must follow every way an asset
// comes, changes type, or goes.
// A read the index cannot answer is an error, never an asset that is "not there" or a count
// of 0 that a caller would take for an empty library.
TEST_F(LibraryTest, FailedReadsAreErrorsNotAbsences) {
  auto built = fixture::buildLibrary(folder, {fixture::plain("a.jpg", 32, 32, "2026:01:01 10:00:00")});
  auto record = built.library->assetAtPath((folder / "photos/a.jpg").string()).value();
  ASSERT_TRUE(record);
  const std::string id = record->localIdentifier;
  // The tables vanish under a library that is still open, so its next reads fail inside SQLite
  // rather than at opening.
  execute(folder / "library/Library.sqlite",
          "DROP TABLE album_members; DROP TABLE asset_counts; DROP TABLE settings; DROP TABLE assets;");
  struct Case {
    const char* what;
    bool failed;
  };
  // The reads run while this array is filled, which is why it has to stand after the tables are
  // dropped. The loop only reports the outcomes.
  const Case cases[] = {
      {"asset", !built.library->asset(id).ok()},
      {"assetAtPath", !built.library->assetAtPath((folder / "photos/a.jpg").string()).ok()},
      {"albumsOf", !built.library->albumsOf(id).ok()},
      {"countAssets", !built.library->countAssets(std::nullopt, false).ok()},
      {"countAssets by type", !built.library->countAssets(1, false).ok()},
      {"authorizationStatus", !built.library->authorizationStatus().ok()},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.failed) << c.what;
  // What is simply not there is no error.
  TempFolder other;
  auto fresh = fixture::buildLibrary(other, {});
  auto absent = fresh.library->asset("00000000-0000-0000-0000-000000000000/L0/001");
  // Two levels: the read succeeded, and the optional inside it is empty. A caller must check the
  // first before trusting the second.
  ASSERT_TRUE(absent.ok()) << absent.error().message;
  EXPECT_FALSE(*absent);
  EXPECT_EQ(fresh.library->countAssets(1, false).value(), 0);
}

TEST_F(LibraryTest, CountsByTypeFollowStoresReplacementsAndTypeChanges) {
  auto opened = Library::open(folder / "counted", Library::OpenMode::create);
  ASSERT_TRUE(opened) << opened.error().message;
  auto& library = *opened;
  // Builds a record without a file behind it: nothing is written at these paths, since only the
  // bookkeeping is tested.
  auto record = [&](const std::string& id, int mediaType, const std::string& path) {
    AssetRecord r;
    r.localIdentifier = id;
    r.mediaType = mediaType;
    r.pixelWidth = 10;
    r.pixelHeight = 10;
    r.originalPath = (folder / path).string();
    return r;
  };
  struct Step {
    AssetRecord stored;
    std::int64_t images, videos;
  };
  // The steps build on one another, so their order matters. After the fourth, A is an image and B
  // and C are videos: 1 and 2. D then takes over A's path, and the totals stay the same.
  const Step steps[] = {
      {record("A/L0/001", 1, "a.jpg"), 1, 0},
      {record("B/L0/001", 1, "b.jpg"), 2, 0},
      {record("C/L0/001", 2, "c.mp4"), 2, 1},
      {record("B/L0/001", 2, "b.jpg"), 1, 2},  // the same asset stored again as a video
      {record("D/L0/001", 1, "a.jpg"), 1, 2},  // a.jpg changed in place: A is replaced by D
      {record("D/L0/001", 1, "a.jpg"), 1, 2},  // stored again unchanged
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(library->storeAsset(step.stored, {}));
    EXPECT_EQ(library->countAssets(1, false).value(), step.images) << step.stored.localIdentifier;
    EXPECT_EQ(library->countAssets(2, false).value(), step.videos) << step.stored.localIdentifier;
    // Without a type, the count must equal the sum of the two, so the total cannot drift away from
    // the parts.
    EXPECT_EQ(library->countAssets(std::nullopt, false).value(), step.images + step.videos);
  }
  // A type that was never stored counts as 0 and is not an error.
  EXPECT_EQ(library->countAssets(3, false).value(), 0);
}

TEST_F(LibraryTest, LibraryChoiceFollowsSettingThenEnvironment) {
  ::setenv("VELORA_PHOTO_LIBRARY", (folder / "from-env").c_str(), 1);
  // No path is set at this point, since TearDown clears it after each test, so the environment
  // decides.
  EXPECT_EQ(PHPhotoLibrary::libraryPath(), folder / "from-env");
  PHPhotoLibrary::setLibraryPath(folder / "set");
  // The variable is still set here, so this shows that the explicit path wins over it.
  EXPECT_EQ(PHPhotoLibrary::libraryPath(), folder / "set");
  ::unsetenv("VELORA_PHOTO_LIBRARY");
  ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  // The default ignores the path set above and follows XDG_DATA_HOME alone.
  EXPECT_EQ(PHPhotoLibrary::defaultLibraryPath(), folder / "data/velora/Photos Library");
  ::unsetenv("XDG_DATA_HOME");
}

TEST_F(LibraryTest, ConcurrentFetchesFromManyThreads) {
  std::vector<fixture::Photo> photos;
  for (int i = 0; i < 6; ++i)
    photos.push_back(fixture::plain("p" + std::to_string(i) + ".jpg", 32, 32,
                                    "2026:02:0" + std::to_string(i + 1) + " 09:00:00", i * 20));
  auto built = fixture::buildLibrary(folder, photos);
  use(built.library);
  std::vector<std::thread> threads;
  // The threads only count wrong answers, and the one check is made after they have finished.
  // Atomic, because eight of them may add at once.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      // 8 threads with 50 fetches each make 400 fetches, and each has to see the 6 photos.
      for (int i = 0; i < 50; ++i)
        if (PHAsset::fetchAssetsWithMediaType(1).count() != 6) ++wrong;
    });
  // Must come before the count is read and before the test ends: the threads use the local counter
  // by reference, and TearDown clears the library path they fetch from.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
