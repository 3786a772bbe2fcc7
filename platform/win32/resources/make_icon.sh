#!/usr/bin/env bash
# Writes a Windows icon file (.ico) holding the given square PNG pictures as they are (Windows
# Vista and later read PNG-compressed icon images).
#   make_icon.sh OUT.ico SIZE:PICTURE.png ...
set -euo pipefail
out=$1
shift

# Little-endian 16- and 32-bit fields, as printf escapes.
u16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
u32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) \
          $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }

count=$#
offset=$((6 + 16 * count))
{
  printf "\\x00\\x00$(u16 1)$(u16 "$count")"
  for entry in "$@"; do
    size=${entry%%:*}
    file=${entry#*:}
    bytes=$(stat -c %s "$file")
    side=$((size >= 256 ? 0 : size))  # 0 stands for 256
    printf "\\x$(printf %02x $side)\\x$(printf %02x $side)\\x00\\x00$(u16 1)$(u16 32)"
    printf "$(u32 "$bytes")$(u32 "$offset")"
    offset=$((offset + bytes))
  done
  for entry in "$@"; do
    cat "${entry#*:}"
  done
} >"$out.part"
mv "$out.part" "$out"
