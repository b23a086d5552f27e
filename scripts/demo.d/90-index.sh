# One page that links everything the demo made.
set -euo pipefail
out="$VELORA_OUT_DIR"
page="$out/index.html"
{
  echo '<!doctype html><html><head><meta charset="utf-8"><title>Velora on Linux: demo</title>'
  echo '<style>body{font-family:Inter,system-ui,sans-serif;max-width:60em;margin:2em auto;padding:0 1em}li{margin:.4em 0}</style></head><body>'
  echo '<h1>Velora on Linux: demo</h1><ul>'
  for entry in "gallery/index.html|Widget gallery: every widget, family and request, with deep links" \
               "conversation/index.html|Conversation: the pictures the camera extension attached" \
               "message/|Message extension screenshots" \
               "library/|Demo photo library" \
               "bundles.txt|What the two extension bundles hold"; do
    path="${entry%%|*}"; text="${entry#*|}"
    [[ -e "$out/$path" ]] && echo "<li><a href=\"$path\">$text</a></li>"
  done
  echo '</ul></body></html>'
} > "$page"
echo "demo: index page $page"
