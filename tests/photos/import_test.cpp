// Import: bad files are skipped with their reason while the rest goes in, nothing indexed is
// lost, and an import killed halfway leaves an index that opens, is consistent and resumes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "common/Installed.h"
#include "foundation/Sqlite.h"
#include "photos/ImportLock.h"
#include "photos/LibraryFixture.h"

// Runs importFolder over folders of generated photos, then checks both the summary it returns and
// the library it leaves behind: assets, paths and derivative files. Several tests import once
// through buildLibrary, change the folder and import again, so that the counts of the second run
// show how each file was classed. Others make the index refuse inserts, hold the import lock, or
// start the photo-library tool as a child process and kill it midway. That child is given this
// process's environment through environ.
extern char** environ;

using namespace photos;
using fixture::TempFolder;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before an import reads it.
void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Matches on the bare file name and returns the first hit, so names looked up here must be unique
// across subfolders. Failed files are found too, not only skipped ones. The fallback text contains
// none of the reasons the tests search for, so a file that went in by mistake fails the check and
// says why.
std::string reasonFor(const ImportSummary& summary, const std::string& name) {
  for (const auto& event : summary.skippedFiles)
    if (event.file.filename() == name) return event.reason;
  return "(not skipped)";
}

TEST(Import, BadFilesAreSkippedWithTheirReasonAndNothingIsLost) {
  TempFolder folder;
  auto built = fixture::buildLibrary(folder, {fixture::plain("good1.jpg", 64, 48, "2026:01:01 10:00:00", 10),
                                              fixture::plain("good2.jpg", 48, 64, "2026:01:02 10:00:00", 20)});
  ASSERT_EQ(built.summary.imported, 2u);
  fs::path photos = folder / "photos";
  // The index and the derivatives show the user's photos: theirs alone, whatever the umask.
  for (const auto& entry : fs::recursive_directory_iterator(built.library->folder())) {
    // lstat looks at the entry itself and would not follow a link; the mask keeps only the
    // permission bits, so folders must be exactly 0700 and files exactly 0600.
    struct stat info {};
    ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, S_ISDIR(info.st_mode) ? 0700u : 0600u) << entry.path();
  }

  // A truncated photo: the first half of a real one with detail in it.
  fixture::Photo big = fixture::plain("whole.jpg", 200, 150, "2026:01:03 10:00:00", 30);
  // Written outside the photos folder, so the whole photo is not imported next to its damaged
  // copies.
  fixture::writePhoto(folder / "scratch/whole.jpg", big);
  {
    std::ifstream in(folder / "scratch/whole.jpg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writeText(photos / "truncated.jpg", bytes.substr(0, bytes.size() / 2));
    std::string corrupt = bytes;
    // The first 200 bytes stay as they were, so the file still begins as a JPEG, and after them
    // every third byte is overwritten.
    for (std::size_t i = 200; i < corrupt.size(); i += 3) corrupt[i] = static_cast<char>(0xFF);
    writeText(photos / "corrupt.jpg", corrupt);
  }
  // The extension alone does not make a photo: this text file is to be turned down for its
  // content.
  writeText(photos / "notes.jpg", "these are my notes, not a photo\n");
  writeText(photos / "empty.png", "");
  fixture::writePhoto(photos / "huge.jpg", fixture::plain("huge.jpg", 200, 200, "2026:01:04 10:00:00", 40));
  // A name from an older system, in Latin-1: the photo goes in under the file's own bytes.
  fixture::writePhoto(photos / "caf\xe9.jpg", fixture::plain("x", 20, 20, "2026:01:05 10:00:00", 50));
  // One link leads back to the folder that holds it and the other to itself; both must end as a
  // reported loop and not as endless walking.
  fs::create_directory_symlink(photos, photos / "loop");
  fs::create_symlink(photos / "self.jpg", photos / "self.jpg");
  fixture::writePhoto(photos / "locked.jpg", fixture::plain("locked.jpg", 20, 20, "2026:01:06 10:00:00", 60));
  // Deleting a file needs rights on its folder, not on the file, so the temporary folder can still
  // be cleaned up.
  fs::permissions(photos / "locked.jpg", fs::perms::none);
  fixture::writePhoto(photos / "sub/deeper/good3.jpg", fixture::plain("good3.jpg", 30, 30, "2026:01:07 10:00:00", 70));

  ImportOptions options;
  // The truncated and corrupt copies have 200 x 150 = 30000 pixels, under the limit, so they are
  // judged by their damage and not by their size.
  options.maxPixels = 35000;  // 200 x 200 is over it, the good photos are not
  auto summary = importFolder(*built.library, photos, options);
  ASSERT_TRUE(summary);

  std::map<std::string, std::string> expected = {
      {"truncated.jpg", "truncated or corrupt"}, {"corrupt.jpg", "truncated or corrupt"},
      {"notes.jpg", "not a photo or video"},     {"empty.png", "empty file"},
      {"huge.jpg", "over the pixel limit"},      {"loop", "symbolic link loop"},
      {"self.jpg", "symbolic link loop"},
  };
  for (const auto& [name, reason] : expected)
    EXPECT_NE(reasonFor(*summary, name).find(reason), std::string::npos) << name << ": " << reasonFor(*summary, name);
  // Together with the loop above, this shows that the seven listed files were skipped and no
  // others.
  EXPECT_EQ(summary->skipped, expected.size());
  // A file that is a photo but cannot be read failed: the import did not do its job for it.
  bool root = ::geteuid() == 0;  // root reads every file
  if (!root) {
    EXPECT_NE(reasonFor(*summary, "locked.jpg").find("unreadable"), std::string::npos);
  }
  EXPECT_EQ(summary->failed, root ? 0u : 1u);
  // The two good photos that buildLibrary had already imported.
  EXPECT_EQ(summary->alreadyKnown, 2u);
  EXPECT_EQ(summary->imported, root ? 3u : 2u);  // good3, café (and locked.jpg for root)
  // The two from the first import plus the new ones: 2 + 2, or 2 + 3 for root.
  EXPECT_EQ(built.library->countAssets(1, false).value(), root ? 5 : 4);
  // The byte E9 followed by a dot is not valid UTF-8, so the path must be stored and looked up as
  // raw bytes, without conversion.
  EXPECT_TRUE(built.library->assetAtPath((photos / "caf\xe9.jpg").string()).value());
  EXPECT_TRUE(built.library->assetAtPath((photos / "good1.jpg").string()).value());
  EXPECT_TRUE(built.library->assetAtPath((photos / "sub/deeper/good3.jpg").string()).value());
}

TEST(Import, HeicPhotosFromAPhoneGoIn) {
  // Phones save HEIC, which only libvips' optional codec modules read.
  TempFolder folder;
  // Written before buildLibrary, whose import of the same folder then finds it beside a.jpg; hence
  // two imported below.
  VELORA_REQUIRE_INSTALLED(fixture::writeHeic(folder / "photos/IMG_0001.heic", 80, 60, 90),
                           "a HEIC encoder for libvips (libheif's) to make the fixture");
  auto built = fixture::buildLibrary(folder, {fixture::plain("a.jpg", 64, 48, "2026:01:01 10:00:00", 10)});
  EXPECT_EQ(built.summary.imported, 2u);
  EXPECT_EQ(built.summary.skipped, 0u) << (built.summary.skippedFiles.empty() ? ""
                                                                              : built.summary.skippedFiles[0].reason);
  auto asset = built.library->assetAtPath((folder / "photos/IMG_0001.heic").string()).value();
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->pixelWidth, 80);
  EXPECT_EQ(asset->pixelHeight, 60);
}

TEST(Import, APhonesHeicIsDatedAndClassifiedFromItsOwnMetadata) {
  TempFolder folder;
  VELORA_REQUIRE_INSTALLED(fixture::writePhoneHeic(folder / "photos/IMG_0002.HEIC", "2025:07:14 09:30:00", "+02:00",
                                                   "Phone front camera 2.7mm f/1.9", true),
                           "a HEIC encoder for libvips (libheif's) to make the fixture");
  // No photos are asked for, so the HEIC already in the folder is the only file to import.
  auto built = fixture::buildLibrary(folder, {});
  ASSERT_EQ(built.summary.imported, 1u) << (built.summary.skippedFiles.empty() ? ""
                                                                               : built.summary.skippedFiles[0].reason);
  auto asset = built.library->assetAtPath((folder / "photos/IMG_0002.HEIC").string()).value();
  ASSERT_TRUE(asset);
  ASSERT_TRUE(asset->creationDate);
  // 09:30 at an offset of +02:00 is 07:30 in UTC; without the offset the date would come out two
  // hours late.
  EXPECT_EQ(asset->creationDate->iso8601(), "2025-07-14T07:30:00.000Z");
  // The lens name puts it among the self portraits and the depth map's XMP in the depth effect
  // album. The vectors are compared in order.
  EXPECT_EQ(built.library->albumsOf(asset->localIdentifier).value(),
            (std::vector<int>{PHAssetCollectionSubtypeSmartAlbumSelfPortraits,
                              PHAssetCollectionSubtypeSmartAlbumDepthEffect}));
}

TEST(Import, KnownFilesAreNotReadAgainAndChangedFilesReplaceTheirAsset) {
  TempFolder folder;
  auto built = fixture::buildLibrary(folder, {fixture::plain("a.jpg", 64, 48, "2026:01:01 10:00:00", 10)});
  auto before = built.library->assetAtPath((folder / "photos/a.jpg").string()).value();
  ASSERT_TRUE(before);

  auto again = importFolder(*built.library, folder / "photos");
  ASSERT_TRUE(again);
  // Nothing changed on disk, so the second run counts the file as known and adds nothing.
  EXPECT_EQ(again->alreadyKnown, 1u);
  EXPECT_EQ(again->imported, 0u);

  // A duplicate under another name is known by its content.
  fs::copy_file(folder / "photos/a.jpg", folder / "photos/copy-of-a.jpg");
  auto duplicate = importFolder(*built.library, folder / "photos");
  ASSERT_TRUE(duplicate);
  // Both names count as known, yet there is still a single asset, as they share one content.
  EXPECT_EQ(duplicate->alreadyKnown, 2u);
  EXPECT_EQ(built.library->countAssets(std::nullopt, false).value(), 1);

  // The file edited in place is a new asset and the old one, whose content is gone, leaves.
  fs::remove(folder / "photos/copy-of-a.jpg");
  // Same name, size and date as before; only the shade goes from 10 to 200, so the change shows in
  // the content alone.
  fixture::writePhoto(folder / "photos/a.jpg", fixture::plain("a.jpg", 64, 48, "2026:01:01 10:00:00", 200));
  auto edited = importFolder(*built.library, folder / "photos");
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->imported, 1u);
  auto after = built.library->assetAtPath((folder / "photos/a.jpg").string()).value();
  ASSERT_TRUE(after);
  // An edit gives a new identifier, and the old one must no longer lead to an asset.
  EXPECT_NE(after->localIdentifier, before->localIdentifier);
  EXPECT_FALSE(built.library->asset(before->localIdentifier).value());
  EXPECT_EQ(built.library->countAssets(std::nullopt, false).value(), 1);
}

TEST(Import, MissingFolderIsAnErrorNotAnEmptyImport) {
  TempFolder folder;
  auto library = Library::open(folder / "library", Library::OpenMode::create);
  ASSERT_TRUE(library);
  // An import removes assets whose files have left the folder, so a folder that is not there must
  // be refused and not be taken for an empty one.
  auto summary = importFolder(**library, folder / "no-such-folder");
  ASSERT_FALSE(summary);
  EXPECT_NE(summary.error().message.find("does not exist"), std::string::npos);
}

// Gives the first column of the first row as text, over a connection of its own. A failure to open
// or prepare returns early as the error, and a query without a row is an error too.
foundation::Result<std::string> runQuery(const fs::path& index, const char* sql) {
  VELORA_TRY(auto db, foundation::sql::Connection::open(index, {}));
  VELORA_TRY(auto statement, db->prepare(sql));
  if (statement.step() != foundation::sql::Statement::Step::row)
    return foundation::Error{"no row: " + statement.error()};
  return statement.text(0);
}

TEST(Import, AKilledImportLeavesAConsistentIndexAndResumes) {
  const char* build = std::getenv("VELORA_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "VELORA_BUILD_DIR names the build with bin/photo-library";
  fs::path tool = fs::path(build) / "bin/photo-library";
  ASSERT_TRUE(fs::exists(tool)) << tool;

  TempFolder folder;
  constexpr int kPhotos = 60;
  // Size and date are the same for all, so the shade keeps the contents apart: i * 4 runs from 0
  // to 236, within a grey level's range. Two equal photos would make one asset and upset the
  // counts after the restart.
  for (int i = 0; i < kPhotos; ++i)
    fixture::writePhoto(folder / ("photos/p" + std::to_string(i) + ".jpg"),
                        fixture::plain("p", 2000, 1500, "2026:02:01 10:00:00", i * 4));

  std::string libraryArg = (folder / "library").string();
  std::string photosArg = (folder / "photos").string();
  // posix_spawn takes an array of non-const pointers that ends in null. The pointers lead into
  // tool and the two strings above, which must therefore outlive the call.
  std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>("import"), photosArg.data(),
                             const_cast<char*>("--library"),  libraryArg.data(),           nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 is the child's standard output; its standard error stays visible in the test's
  // own.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Kill it once a few photos are in, reading the index while it writes.
  fs::path index = folder / "library/Library.sqlite";
  std::int64_t seen = 0;
  // Polls every 5 ms, up to 2000 times, so the sleeps add up to at most 10 seconds. If five photos
  // are not seen by then, the child is killed all the same and the check on the indexed count
  // decides.
  for (int attempt = 0; attempt < 2000 && seen < 5; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!fs::exists(index)) continue;
    auto library = Library::open(folder / "library", Library::OpenMode::existing);
    // The child may still be setting up the index, so a failed open is no error here: seen keeps
    // its value and the next round tries again.
    if (library) seen = (*library)->countAssets(std::nullopt, false).value();
  }
  ::kill(child, SIGKILL);
  // Waiting for the child makes sure that it is gone, and its hold on the files with it, before
  // the index is examined.
  int status = 0;
  ::waitpid(child, &status, 0);

  auto check = runQuery(index, "PRAGMA integrity_check");
  ASSERT_TRUE(check) << check.error().message;
  EXPECT_EQ(*check, "ok");
  auto library = Library::open(folder / "library", Library::OpenMode::existing);
  ASSERT_TRUE(library) << library.error().message;
  // Counted afresh, because the child may have indexed more photos between the last poll and the
  // kill.
  std::int64_t indexed = (*library)->countAssets(std::nullopt, false).value();
  EXPECT_GE(indexed, 5);
  // Every indexed photo has its derivative.
  auto records = (*library)->assets({});
  // A record without its file would mean that the index was written before the derivative was in
  // place.
  ASSERT_TRUE(records);
  for (const auto& record : *records) EXPECT_TRUE(fs::exists(record.derivativePath)) << record.derivativePath;

  // This also needs the dead child's import lock to be gone, since an import is refused while
  // another one holds it.
  auto resumed = importFolder(**library, folder / "photos");
  ASSERT_TRUE(resumed);
  // What was indexed before the kill is not imported twice, and the two counts together cover all
  // 60 photos.
  EXPECT_EQ(resumed->alreadyKnown, static_cast<std::size_t>(indexed));
  EXPECT_EQ(resumed->imported + resumed->alreadyKnown, static_cast<std::size_t>(kPhotos));
  EXPECT_EQ(resumed->skipped, 0u);
}

}  // namespace

namespace {

// Counts regular files only, so empty subfolders do not matter. The iterator throws if the folder
// does not exist, so the callers need Derivatives to be there even when nothing is in it.
std::size_t filesUnder(const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) ++count;
  return count;
}

}  // namespace

TEST(Import, FilesThatCannotBeIndexedFailAndLeaveNoDerivative) {
  TempFolder folder;
  auto library = Library::open(folder / "library", Library::OpenMode::create);
  ASSERT_TRUE(library);
  for (int i = 0; i < 3; ++i)
    fixture::writePhoto(folder / "photos" / (std::to_string(i) + ".jpg"),
                        fixture::plain("p", 40, 30, "2026:01:01 10:00:00", 10 + i));
  // The index refuses every new asset, as a full disk would.
  {
    // A trigger is stored in the database file, so it still acts on the import's own connection
    // after this one is closed at the end of the block.
    auto db = foundation::sql::Connection::open(folder / "library/Library.sqlite", {});
    ASSERT_TRUE(db);
    // ABORT undoes the insert and hands its message to the caller, which is how "disk full" gets
    // into the reason checked below.
    ASSERT_TRUE(
        (*db)->exec("CREATE TRIGGER refuse BEFORE INSERT ON assets BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  }
  auto summary = importFolder(**library, folder / "photos");
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->imported, 0u);
  // The photos themselves are good, so they count as failed and not as skipped, though their
  // reasons are kept in the same list.
  EXPECT_EQ(summary->skipped, 0u);
  EXPECT_EQ(summary->failed, 3u);
  EXPECT_NE(reasonFor(*summary, "0.jpg").find("disk full"), std::string::npos) << reasonFor(*summary, "0.jpg");
  // Whatever was made for a photo before its insert was refused has to be deleted again.
  EXPECT_EQ(filesUnder(folder / "library/Derivatives"), 0u);
}

TEST(Import, PartialDerivativesOfAKilledImportAreRemovedByTheNext) {
  TempFolder folder;
  auto built = fixture::buildLibrary(folder, {fixture::plain("a.jpg", 40, 30, "2026:01:01 10:00:00")});
  // Shaped like a derivative still being written, a final name with a partial suffix, and one
  // level down, so the cleaning must look into subfolders.
  fs::path partial = folder / "library/Derivatives/AB/AB000000-0000-0000-0000-000000000000.jpg.partial-4242-17";
  writeText(partial, "half a jpeg");
  // The only photo is already known, so the leftover must go even when the import has nothing to
  // add.
  auto again = importFolder(*built.library, folder / "photos");
  ASSERT_TRUE(again);
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_EQ(filesUnder(folder / "library/Derivatives"), 1u);  // a.jpg's own
}

TEST(Import, OneImportOfALibraryAtATime) {
  TempFolder folder;
  auto built = fixture::buildLibrary(folder, {fixture::plain("a.jpg", 40, 30, "2026:01:01 10:00:00")});
  // Added after the first import, so that the waiting import has one new photo to find.
  fixture::writePhoto(folder / "photos/b.jpg", fixture::plain("b.jpg", 40, 30, "2026:01:02 10:00:00", 90));
  // Taken by the test itself, which shows that the lock also keeps out an import in the same
  // process.
  auto held = ImportLock::take(built.library->folder(), ImportLock::Wait::no);
  ASSERT_TRUE(held) << held.error().message;

  auto refused = importFolder(*built.library, folder / "photos");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("another import"), std::string::npos) << refused.error().message;

  // One that waits goes on when the other has finished, and finds the work still to do.
  std::optional<foundation::Result<ImportSummary>> waited;
  std::thread waiter([&] {
    ImportOptions options;
    options.waitForOtherImport = true;
    waited = importFolder(*built.library, folder / "photos", options);
  });
  // Gives the waiter time to reach the lock. A slow start does no harm: it would find the lock
  // free and end with the same counts. The release comes from moving the lock into a local whose
  // block ends at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  { auto release = std::move(*held); }
  waiter.join();
  // Checks two things: that the thread stored a result, and that the result is not an error.
  ASSERT_TRUE(waited && *waited);
  EXPECT_EQ((*waited)->imported, 1u);
  EXPECT_EQ((*waited)->alreadyKnown, 1u);
}

TEST(Import, SymbolicLinksAreFollowedOnlyInsideTheFolder) {
  TempFolder folder;
  fs::path photos = folder / "photos";
  fixture::writePhoto(photos / "a.jpg", fixture::plain("a.jpg", 40, 30, "2026:01:01 10:00:00", 10));
  fixture::writePhoto(folder / "elsewhere/private.jpg", fixture::plain("p.jpg", 40, 30, "2026:01:02 10:00:00", 20));
  fixture::writePhoto(photos / "sub/b.jpg", fixture::plain("b.jpg", 40, 30, "2026:01:03 10:00:00", 30));
  // The parent holds the photos folder itself, the library and the sibling folder, so following
  // this link would bring in everything the test wants kept out.
  fs::create_directory_symlink(folder.path(), photos / "up");             // the parent: everything
  fs::create_directory_symlink(folder / "elsewhere", photos / "linked");  // a sibling folder
  fs::create_symlink(folder / "elsewhere/private.jpg", photos / "private.jpg");
  fs::create_symlink(photos / "sub/b.jpg", photos / "alias.jpg");  // inside: followed

  auto library = Library::open(folder / "library", Library::OpenMode::create);
  ASSERT_TRUE(library);
  auto summary = importFolder(**library, photos);
  ASSERT_TRUE(summary);
  // Links to folders and to a single file are refused alike, each reported under the link's own
  // name and not the target's.
  for (const char* name : {"up", "linked", "private.jpg"})
    EXPECT_NE(reasonFor(*summary, name).find("outside the folder imported"), std::string::npos)
        << name << ": " << reasonFor(*summary, name);
  EXPECT_EQ(summary->imported, 2u);      // a.jpg and sub/b.jpg
  EXPECT_EQ(summary->alreadyKnown, 1u);  // alias.jpg: b.jpg's content
  EXPECT_EQ((*library)->countAssets(std::nullopt, false).value(), 2);
}

TEST(Import, AReimportRemovesWhatIsGoneAndKeepsWhatMoved) {
  TempFolder folder;
  auto built = fixture::buildLibrary(folder, {fixture::plain("gone.jpg", 40, 30, "2026:01:01 10:00:00", 10),
                                              fixture::plain("moved.jpg", 40, 30, "2026:01:02 10:00:00", 20),
                                              fixture::plain("kept.jpg", 40, 30, "2026:01:03 10:00:00", 30)});
  ASSERT_EQ(built.summary.imported, 3u);
  fs::path photos = folder / "photos";
  auto gone = built.library->assetAtPath((photos / "gone.jpg").string()).value();
  auto moved = built.library->assetAtPath((photos / "moved.jpg").string()).value();
  ASSERT_TRUE(gone && moved);
  // An asset imported from another folder is not this folder's to remove.
  fixture::writePhoto(folder / "other/o.jpg", fixture::plain("o.jpg", 40, 30, "2026:01:04 10:00:00", 40));
  // Puts a fourth asset in the library whose file lies outside photos, which the later import of
  // photos does not come across.
  ASSERT_TRUE(importFolder(*built.library, folder / "other"));
  fs::remove(photos / "gone.jpg");
  fs::create_directories(photos / "album");
  // A rename leaves the content as it was, and by that the import can tell a moved photo from one
  // removed and another added.
  fs::rename(photos / "moved.jpg", photos / "album/moved.jpg");

  auto again = importFolder(*built.library, photos);
  ASSERT_TRUE(again);
  // Only gone.jpg counts: the moved photo was found again, and o.jpg belongs to the other folder.
  EXPECT_EQ(again->removed, 1u);
  EXPECT_FALSE(built.library->asset(gone->localIdentifier).value());
  // The derivative has to leave the disk along with the record, or it would stay behind with
  // nothing pointing to it.
  EXPECT_FALSE(fs::exists(gone->derivativePath));
  // Looked up by the identifier from before the move, so the asset has kept its identity and only
  // its path is new.
  auto after = built.library->asset(moved->localIdentifier).value();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->originalPath, (photos / "album/moved.jpg").string());
  EXPECT_EQ(built.library->countAssets(std::nullopt, false).value(), 3);  // moved, kept, o
}
