/*
 * Builds one HTML page by making every request for every widget and family and drawing the
 * results. writeGallery drives the work: it gets each outcome from requestOnHostThread, has
 * drawOutcome write the pictures under images/, and adds the markup from figureHTML to a growing
 * body string. The page itself is written last, so it refers to pictures that are already on disk.
 * Text taken from widgets, entries and options passes through escapeHTML before it enters the
 * markup.
 */
#include "Gallery.h"

#include <fmt/format.h>

#include "Arguments.h"
#include "HostRequest.h"
#include "foundation/AtomicFile.h"
#include "foundation/Html.h"

namespace widgethost {

using foundation::escapeHTML;

namespace {

// The page follows the appearance its pictures are drawn in: a widget whose body is
// transparent shows what lies behind it, as on the platform's home screen of that appearance.
const char* kLightColours = "--page:#f4f4f6;--text:#222;--figure:#fff;--fault:#b00;color-scheme:light";
// Defines the same variables as the light set. A variable added to one set needs a counterpart in
// the other, or the style rules using it lose their value in that appearance.
const char* kDarkColours = "--page:#000;--text:#e8e8ea;--figure:#1c1c1e;--fault:#ff6b6b;color-scheme:dark";

// Colours come from the variables set on :root, so one sheet serves both appearances. The picture
// box is position:relative so that the absolutely positioned link boxes measure left and top from
// the picture's corner.
const char* kStyle = R"(body{font-family:sans-serif;margin:24px;background:var(--page);color:var(--text)}
section{margin-bottom:32px}h2{margin:8px 0}.row{display:flex;flex-wrap:wrap;gap:16px;align-items:flex-start}
figure{margin:0;background:var(--figure);border-radius:8px;padding:10px;box-shadow:0 1px 3px #0002}
.picture{position:relative;display:inline-block}.picture img{display:block;filter:drop-shadow(0 1px 3px #0005)}
.picture a{position:absolute;border:1px dashed #e33;box-sizing:border-box}
.picture.lockscreen{background:#1d1f2b;border-radius:14px}a{color:inherit}
figcaption{font-size:12px;max-width:360px}.fault{color:var(--fault)}code{font-size:11px;word-break:break-all})";

// Runs on the window's load event, when the images have finished loading or failed. A failed image
// can also count as complete, so naturalWidth must be above 0 as well. A page without pictures
// gives "0/0" and is marked as all loaded.
const char* kScript = R"(<script>
function velorainspectImages(){var imgs=document.images,loaded=0;
for(var i=0;i<imgs.length;i++){if(imgs[i].complete&&imgs[i].naturalWidth>0)loaded++;}
document.body.setAttribute('data-images-loaded',loaded+'/'+imgs.length);
if(loaded===imgs.length)document.body.setAttribute('data-all-images-loaded','yes');}
window.addEventListener('load',velorainspectImages);
</script>)";

// The picture is shown at the family's size in points, one CSS pixel per point, whatever the
// scale. Link frames are in points as well, so they fit without conversion: at scale 2 the PNG has
// twice the pixels each way, but a link at x 10 still sits at left:10px.
std::string figureHTML(const DrawnEntry& item, const DrawSettings& settings, std::size_t index) {
  const auto& size = widgets::metrics(settings.family).size;
  std::string links;
  for (const auto& link : item.rendered.links)
    links += fmt::format(
        R"(<a href="{}" title="{}" style="left:{:.1f}px;top:{:.1f}px;width:{:.1f}px;height:{:.1f}px"></a>)",
        escapeHTML(link.url), escapeHTML(link.url), link.frame.x, link.frame.y, link.frame.width, link.frame.height);
  std::string caption = fmt::format("entry {} &middot; {}", index, escapeHTML(item.date.description()));
  if (item.relevance)
    caption += fmt::format(" &middot; relevance {} for {} s", item.relevance->score, item.relevance->duration);
  if (item.rendered.widgetURL)
    caption +=
        fmt::format(R"(<br>widget URL <a href="{0}"><code>{0}</code></a>)", escapeHTML(*item.rendered.widgetURL));
  for (const auto& link : item.rendered.links)
    caption += fmt::format(R"(<br>link <code>{}</code> at {:.0f},{:.0f} {:.0f}&times;{:.0f})", escapeHTML(link.url),
                           link.frame.x, link.frame.y, link.frame.width, link.frame.height);
  // Lock-screen families are drawn as white content on transparency, as the platform draws
  // them; a dark backdrop behind them stands for the lock screen.
  const bool lockScreen = settings.family == widgets::WidgetFamily::accessoryRectangular ||
                          settings.family == widgets::WidgetFamily::accessoryInline;
  return fmt::format(
      R"(<figure><div class="picture{}"><img src="images/{}" width="{:.0f}" height="{:.0f}" alt="">{}</div><figcaption>{}</figcaption></figure>)",
      lockScreen ? " lockscreen" : "", escapeHTML(item.file), size.width, size.height, links, caption);
}

}  // namespace

foundation::Result<std::size_t> writeGallery(const std::vector<widgets::WidgetConfiguration>& widgets,
                                             const GalleryOptions& options, const std::filesystem::path& folder) {
  // Makes the gallery folder too, as the parent of images/, so index.html can be written there
  // later.
  VELORA_TRY(prepareOutputFolder(folder / "images"));
  std::string body;
  std::size_t pictures = 0;
  for (const auto& widget : widgets) {
    body += fmt::format("<section><h2>{}</h2><p><b>{}</b> &mdash; {}</p>", escapeHTML(widget.kind()),
                        escapeHTML(widget.displayName()), escapeHTML(widget.descriptionText()));
    // One intent is made per widget and shared by all its families and requests, so the parameters
    // are applied once. Widgets without an intent skip this step, because applyParameters would
    // refuse any parameter for them. A parameter that a configurable widget does not declare ends
    // the whole gallery with an error.
    auto intent = widget.definition().makeIntent();
    if (intent) {
      VELORA_TRY(applyParameters(options.parameters, intent.get()));
    }
    for (auto family : widget.families()) {
      DrawSettings settings{family, options.scale, options.appearance};
      for (auto request :
           {widgets::RequestKind::placeholder, widgets::RequestKind::snapshot, widgets::RequestKind::timeline}) {
        // A request that times out ends the gallery here, before the page is written. Faults
        // inside an outcome do not: they are printed under the heading and the entries are still
        // drawn.
        VELORA_TRY(auto outcome, requestOnHostThread(widget, request, intent, family, options.timeoutSeconds));
        std::string stem = fileStem(widget.kind(), family, request);
        body += fmt::format("<h3>{} &middot; {}", widgets::familyName(family), widgets::requestName(request));
        if (outcome.policy) body += " &middot; reload " + escapeHTML(outcome.policy->description());
        body += "</h3>";
        for (const auto& fault : outcome.faults) body += "<p class=\"fault\">" + escapeHTML(fault) + "</p>";
        VELORA_TRY(auto drawn, drawOutcome(widget, outcome, settings, folder / "images", stem));
        body += "<div class=\"row\">";
        // The position in drawn equals the entry's index in the outcome, so the caption's number
        // matches the number in the picture's file name.
        for (std::size_t i = 0; i < drawn.size(); ++i) body += figureHTML(drawn[i], settings, i);
        body += "</div>";
        pictures += drawn.size();
      }
    }
    body += "</section>";
  }
  const bool dark = options.appearance == views::Appearance::dark;
  // fmt reads doubled braces as literal ones, so :root{{{1}}} becomes :root{...} around the colour
  // variables. The style and script are passed as arguments and not placed in the format string,
  // so their own braces need no doubling.
  std::string page = fmt::format(
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>{0}</title><style>:root{{{1}}}\n{2}</style>{3}"
      "</head>\n<body data-appearance=\"{4}\"><h1>{0}</h1>\n{5}\n</body></html>\n",
      escapeHTML(options.title), dark ? kDarkColours : kLightColours, kStyle, kScript, dark ? "dark" : "light", body);
  VELORA_TRY(foundation::writeFileAtomically(folder / "index.html", page));
  return pictures;
}

}  // namespace widgethost
