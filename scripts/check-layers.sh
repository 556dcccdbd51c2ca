#!/usr/bin/env bash
# Holds src/ to the layer picture of README.md: a subsystem folder may include its own headers and
# those of the layers below it, never one above; and no OS header is included outside the platform
# backends (src/platform/<backend>). Exits non-zero, listing every offending line, otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

# Bottom to top; "platform" is the seam headers of src/platform/*.h, not a backend.
layers=(platform core ui devices brightness tray settings i18n app)
# Headers of the operating systems and of the system libraries the backends wrap.
os_headers='windows|win[a-z0-9_]*|wbem[a-z]*|ole[a-z0-9]*|oaidl|objbase|combaseapi|shellapi|shlobj|shlwapi|commctrl|commdlg|dwmapi|bcrypt|[a-z]*monitor[a-z]*api|setupapi|dbt|unistd|pthread|dlfcn|fcntl|sys/[a-z_/]*|X11/[A-Za-z_/]*|openssl/[a-z_/]*'

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

failed=0
fail() {
  echo "$1" >&2
  failed=1
}

# The layer of a file under src/: its folder, or "" for a backend (which may use any layer).
layer_of() {
  local rest=${1#src/}
  local folder=${rest%%/*}
  if [[ $folder == platform && $rest == platform/*/* ]]; then
    echo ""
  else
    echo "$folder"
  fi
}

while IFS= read -r -d '' file; do
  layer=$(layer_of "$file")
  while IFS=: read -r line text; do
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z0-9_]+)/([^\"]*)\" ]]; then
      target=${BASH_REMATCH[1]}
      path=${BASH_REMATCH[2]}
      [[ -z $layer ]] && continue
      if [[ $target == platform && $path == */* ]]; then
        fail "$file:$line: a backend header in portable code: $text"
      elif [[ -z ${rank[$target]+set} ]]; then
        fail "$file:$line: a folder outside the layer picture: $text"
      elif ((rank[$target] > rank[$layer])); then
        fail "$file:$line: $layer includes $target, a layer above it: $text"
      fi
    elif [[ -n $layer && $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<($os_headers)\.h\> ]]; then
      fail "$file:$line: an OS header outside src/platform/<backend>: $text"
    fi
  done < <(grep -n '#[[:space:]]*include' "$file" || true)
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if ((failed)); then
  echo "check-layers: includes break the layer picture of README.md" >&2
  exit 1
fi
echo "check-layers: every include follows the layer picture"
