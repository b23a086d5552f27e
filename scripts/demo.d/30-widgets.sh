# The widgets of Velora-widget drawn from the demo library: every widget of the bundle in every
# family and request (placeholder, snapshot, timeline), once per theme hour, into
# $VELORA_OUT_DIR/gallery (one page per hour, linked from gallery/index.html).
set -euo pipefail
host="$VELORA_BUILD_DIR/bin/widget-host"
module="$VELORA_BUILD_DIR/extensions/Velora-widget.so"
library="$VELORA_OUT_DIR/library"
out="$VELORA_OUT_DIR/gallery"
for needed in "$host" "$module"; do
  [[ -e "$needed" ]] || { echo "demo: widgets skipped: $needed is not built" >&2; exit 0; }
done
[[ -d "$library" ]] || { echo "demo: widgets skipped: no demo library in $library (step 20 makes it)" >&2; exit 0; }

rm -rf "$out"
mkdir -p "$out"
# selfie, social time, portrait, long exposure, and a generic hour
hours=(11 12 13 17 09)
declare -A theme=([11]="selfie" [12]="social time" [13]="portrait" [17]="long exposure" [09]="generic")
for hour in "${hours[@]}"; do
  # Each hour is a new host process, so the photo manager's first refresh runs at that hour.
  "$host" gallery "$module" --library "$library" --now "$hour:00" --out "$out/$hour" \
    > "$out/$hour.log" 2>&1 || { echo "demo: widget-host gallery at $hour:00 failed, see $out/$hour.log" >&2; exit 1; }
done

{
  echo '<!doctype html><html><head><meta charset="utf-8"><title>Velora widgets by hour</title>'
  echo '<style>body{font-family:Inter,system-ui,sans-serif;max-width:60em;margin:2em auto;padding:0 1em}li{margin:.4em 0}</style></head><body>'
  echo '<h1>Velora widgets by hour</h1>'
  echo '<p>Each page shows every widget of the bundle in every family it offers, as placeholder, snapshot and timeline, with the deep link each picture opens.</p><ul>'
  for hour in "${hours[@]}"; do
    echo "<li><a href=\"$hour/index.html\">$hour:00</a> (${theme[$hour]} theme) · <a href=\"$hour.log\">extension log</a></li>"
  done
  echo '</ul></body></html>'
} > "$out/index.html"
echo "demo: widgets drawn for the hours ${hours[*]}: open $out/index.html"
