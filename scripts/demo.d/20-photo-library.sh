# Builds the demo photo library into out/library (once; later runs reuse it), then lists it.
set -euo pipefail
tool="$VELORA_BUILD_DIR/bin/photo-library"
library="$VELORA_OUT_DIR/library"
if [[ ! -x "$tool" ]]; then
  echo "demo: photo-library is not built ($tool); skipping the photo library" >&2
  exit 0
fi
if [[ ! -f "$library/Library.sqlite" ]]; then
  echo "demo: building the demo photo library in $library"
  "$tool" sample "$library"
fi
"$tool" list --library "$library" > "$VELORA_OUT_DIR/library.txt"
echo "demo: photo library:"
"$tool" stats --library "$library" | sed 's/^/  /'
echo "demo: asset list in $VELORA_OUT_DIR/library.txt"
