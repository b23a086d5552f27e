#!/usr/bin/env bash
# What our shared libraries and modules export (nm -D): their API and nothing else. Every
# symbol a library or module defines for others must be of our namespaces (functions, vtables,
# type information, thunks) or a module's extern "C" entry point; an extension exports its entry
# point alone. A symbol of the C++ library's templates, of a bundled header library or of a
# lambda means a declaration or a build setting leaks what should stay inside.
# usage: check_exports.sh [--extension] FILE... (files after --extension are extensions)
set -euo pipefail
namespaces='foundation|dispatch|imaging|graphics|views|ui|photos|intents|widgets|capture|messages|velora_gtk'
entries='NSExtensionMain|lut_contact_sheet_maker|velora_[a-z_]+'
failed=0
extension=0
for file in "$@"; do
  if [[ "$file" == --extension ]]; then
    extension=1
    continue
  fi
  # The linker's own symbols aside (with the bounds of the fuzzer's coverage sections), and the
  # type information of function types that clang's sanitizer builds add for their function
  # checks (_ZTIF..., _ZTSF...).
  names="$(nm -D --defined-only --format=posix "$file" | awk '{print $1}' |
    grep -vxE '_edata|_end|__bss_start|__(start|stop)_.*|_ZT[IS]F.*' || true)"
  if ((extension)); then
    unexpected="$(grep -vx NSExtensionMain <<<"$names" | c++filt || true)"
  else
    unexpected="$(c++filt <<<"$names" |
      sed -E 's/^(typeinfo name for |typeinfo for |vtable for |VTT for |construction vtable for |non-virtual thunk to |virtual thunk to |guard variable for )//' |
      grep -vE "^($namespaces)::|^($entries)\$" || true)"
  fi
  if [[ -n "$unexpected" ]]; then
    echo "$(basename "$file") exports what is not its API:"
    sed -n '1,20s/^/  /p' <<<"$unexpected"
    failed=1
  fi
done
exit "$failed"
