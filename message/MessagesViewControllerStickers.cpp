// The sticker tray of MessagesViewController and the composition of shot and sticker into
// the picture sent to the conversation.
#include <cstdio>
#include <filesystem>

#include "MessagesViewController.h"
#include "TableViewCell.h"
#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/TemporaryDirectory.h"
#include "foundation/URL.h"
#include "imaging/Codecs.h"
#include "imaging/ImageNamed.h"
#include "ui/Graphics.h"

using foundation::NSLog;

namespace {
// Writes the shot's file in one piece (a temporary file renamed over it). It is scratch, made
// again by every shot; the conversation makes durable what it takes in (the same file when it
// links it), so it is not flushed to disk here as well.
bool writeScratchFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // The steps run in order and stop at the first failure, so commit, which puts the file at its
  // final path, is reached only after every byte was written. Mode 0600 limits the file to its
  // owner.
  auto file = foundation::AtomicFileWriter::create(path, 0600);
  return file && file->write(std::span<const std::uint8_t>(bytes)) &&
         file->commit(foundation::AtomicFileWriter::Durability::replaceable);
}
}  // namespace

long MessagesViewController::numberOfSectionsInTableView(ui::UITableView&) { return 1; }

long MessagesViewController::tableViewNumberOfRowsInSection(ui::UITableView&, long) {
  return static_cast<long>(myArrStickers.size());
}

std::shared_ptr<ui::UITableViewCell> MessagesViewController::tableViewCellForRowAtIndexPath(ui::UITableView& tableView,
                                                                                            ui::NSIndexPath indexPath) {
  // The cast gives null both when nothing was dequeued and when the cell is of another class, so
  // either case takes the fallback below.
  auto cell = std::dynamic_pointer_cast<TableViewCell>(tableView.dequeueReusableCellWithIdentifier("cell"));
  if (!cell) {
    // No prototype: an empty cell keeps the tray drawable.
    cell = std::make_shared<TableViewCell>();
    cell->setReuseIdentifier("cell");
  }
  // The row indexes myArrStickers directly, and at() throws if the array has shrunk since the
  // table asked for its row count.
  const std::string& name = myArrStickers.at(static_cast<std::size_t>(indexPath.row));
  // The outlet is null in a cell made by the fallback above, hence the checks.
  if (cell->myImageSticker) cell->myImageSticker->setBackgroundColor(ui::UIColor::whiteColor());
  NSLog("Stampo oggetti arr %@", {name});
  if (cell->myImageSticker) cell->myImageSticker->setImage(imaging::imageNamed(name));
  return cell;
}

double MessagesViewController::tableViewHeightForRowAtIndexPath(ui::UITableView&, ui::NSIndexPath indexPath) {
  // Row 0 is the row that removes the sticker (see tableViewDidSelectRowAtIndexPath), so it is
  // lower than the sticker rows: 50 against 80, or 70 against 160 when isBIG.
  if (indexPath.row == 0) return isBIG ? 70 : 50;
  return isBIG ? 160 : 80;
}

double MessagesViewController::tableViewHeightForHeaderInSection(ui::UITableView&, long) { return isBIG ? 0 : 30; }

double MessagesViewController::tableViewHeightForFooterInSection(ui::UITableView&, long) { return 60; }

std::optional<std::string> MessagesViewController::tableViewTitleForHeaderInSection(ui::UITableView&, long) {
  return "Stickers";
}

void MessagesViewController::tableViewDidSelectRowAtIndexPath(ui::UITableView&, ui::NSIndexPath indexPath) {
  if (myImageViewLoghetto) {
    // Row 0 clears the overlay, so the first entry of myArrStickers is shown in the tray but never
    // laid over the picture.
    if (indexPath.row > 0)
      myImageViewLoghetto->setImage(imaging::imageNamed(myArrStickers.at(static_cast<std::size_t>(indexPath.row))));
    else
      myImageViewLoghetto->setImage(nullptr);
  }
  if (isBIG) {
    auto tray = myTableView;
    ui::UIView::animateWithDuration(0.3, [tray] {
      if (tray) tray->setAlpha(0);
    });
  }
}

void MessagesViewController::myButtonAddStickerACTION(const std::shared_ptr<ui::UIView>&) {
  if (!myTableView) return;
  auto tray = myTableView;
  auto button = myButtonAddStickers;
  // The tray's alpha is the only record of whether it is open: exactly 0 means closed, anything
  // else counts as open and gets closed.
  if (myTableView->alpha() == 0) {
    ui::UIView::animateWithDuration(
        0.3, 0, ui::UIViewAnimationOptionCurveLinear,
        [tray, button] {
          tray->setAlpha(1);
          if (button) button->setTitle(std::string("ADD STICKERS \u25B3"), ui::UIControlStateNormal);
        },
        nullptr);
  } else {
    ui::UIView::animateWithDuration(
        0.3, 0, ui::UIViewAnimationOptionCurveLinear,
        [tray, button] {
          tray->setAlpha(0);
          if (button) button->setTitle(std::string("ADD STICKERS \u25BD"), ui::UIControlStateNormal);
        },
        nullptr);
  }
}

// Frames and images must all be set before imageWithView draws the canvas, and the file must be
// settled before its URL is handed to the conversation.
void MessagesViewController::metodoImpostaViewDaSalavre(const imaging::Image& shot) {
  if (!myViewBgImageConLogoDaSalvare) return;
  double W = view()->frame().width;
  auto& canvas = myViewBgImageConLogoDaSalvare;
  // The x of 10000 keeps the canvas far to the right of the visible area. Dividing by 0.75 gives
  // 3:4: a view 375 wide makes a canvas of 750 by 1000.
  canvas->setFrame(ui::CGRect{10000, 0, 2 * W, (2 * W) / 0.75});
  NSLog("Larghezza Foto Da Salvare %f", {canvas->frame().width});

  ui::CGRect c = canvas->frame();
  // The sticker fills the lower half: for a canvas 1000 high it starts at 500 and is 500 high. The
  // middle equals half the height only because the canvas has y 0.
  if (myImageViewLoghettoDaSalvare)
    myImageViewLoghettoDaSalvare->setFrame(ui::CGRect{0, ui::CGRectGetMidY(c), c.width, c.height / 2});

  if (myImageViewBigFotoDaSalvare) myImageViewBigFotoDaSalvare->setImage(shot);
  // With no sticker chosen this sets null, which also removes the sticker left from an earlier
  // shot.
  if (myImageViewLoghettoDaSalvare)
    myImageViewLoghettoDaSalvare->setImage(myImageViewLoghetto ? myImageViewLoghetto->image() : nullptr);
  if (myImageViewBigFotoDaSalvare) myImageViewBigFotoDaSalvare->setBackgroundColor(ui::UIColor::clearColor());
  if (myImageViewLoghettoDaSalvare) myImageViewLoghettoDaSalvare->setBackgroundColor(ui::UIColor::clearColor());

  std::string path = foundation::NSTemporaryDirectory() + "temp.jpg";
  foundation::URL url = foundation::URL::fileURLWithPath(path, false);
  NSLog("URL IMAGE %@", {url.description()});

  imaging::Image picture = imageWithView(canvas);
  bool written = false;
  if (auto jpeg = imaging::encodeJPEG(*picture, 0.8)) written = writeScratchFile(url.path(), *jpeg);
  if (!written) {
    // A failed write must not leave the previous shot behind to be sent in this one's place.
    std::error_code ignored;
    // The error_code overload does not throw, and a file that is already absent is no error.
    std::filesystem::remove(url.path(), ignored);
  }

  if (!savedConversation) return;
  // The handler holds only a weak reference, so a pending insertion does not keep the controller
  // alive. It ignores the error argument, so compact style is requested whether or not the
  // insertion succeeded.
  auto self = weakSelf();
  savedConversation->insertAttachment(url, std::nullopt, [self](std::optional<foundation::Error>) {
    dispatch::Queue::main()->async([self] {
      if (auto strong = self.lock()) strong->requestPresentationStyle(messages::MSMessagesAppPresentationStyleCompact);
    });
  });
}

imaging::Image MessagesViewController::imageWithView(const std::shared_ptr<ui::UIView>& target) {
  ui::CGRect b = target->bounds();
  // Scale 0.0 selects the screen's scale, so at scale 2 a canvas of 750 by 1000 gives 1500 by 2000
  // pixels.
  ui::UIGraphicsBeginImageContextWithOptions(ui::CGSize{b.width, b.height}, target->isOpaque(), 0.0);
  if (ui::CGContext* context = ui::UIGraphicsGetCurrentContext()) target->layer()->renderInContext(*context);
  target->drawViewHierarchyInRect(b, true);
  // The image has to be taken while the context is still current, and each begin needs its
  // matching end, so an early return added between them would leave the context open.
  imaging::Image image = ui::UIGraphicsGetImageFromCurrentImageContext();
  ui::UIGraphicsEndImageContext();
  return image;
}
