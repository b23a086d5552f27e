# Lists what each extension bundle holds.
set -euo pipefail
out="$VELORA_OUT_DIR/bundles.txt"
: > "$out"
for bundle in "$VELORA_BUILD_DIR"/extensions/*.bundle; do
  [[ -d "$bundle" ]] || continue
  {
    echo "== $(basename "$bundle")"
    (cd "$bundle" && find . -type f | sort | sed 's|^\./|  |')
  } >> "$out"
done
echo "demo: bundle contents:"
awk '/^==/ {if (name) printf "  %s: %d files\n", name, n; name=$2; n=0; next} {n++} END {if (name) printf "  %s: %d files\n", name, n}' "$out"
echo "demo: full listing in $out"
