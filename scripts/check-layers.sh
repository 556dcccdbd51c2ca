#!/usr/bin/env bash
# Holds src/ to the layer picture of CMakeLists.txt: each dimwell_layer(<folder> <links>...) call
# there makes a folder a layer and names the layers it links; a folder may include its own headers
# and those of the layers it reaches through its links, never any other; and no OS header is
# included outside the platform backends (src/platform/<backend>). Exits non-zero, listing every
# offending line, otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers and their links, read from the dimwell_layer calls; "platform" is the seam headers of
# src/platform/*.h, not a backend.
declare -A links
while read -r folder rest; do
  links[$folder]=${rest//dimwell_/}
done < <(sed -n 's/^[[:space:]]*dimwell_layer(\([^)]*\)).*/\1/p' CMakeLists.txt)
if ((${#links[@]} == 0)); then
  echo "check-layers: no dimwell_layer calls found in CMakeLists.txt" >&2
  exit 1
fi
# Headers of the operating systems and of the system libraries the backends wrap.
os_headers='windows|win[a-z0-9_]*|wbem[a-z]*|ole[a-z0-9]*|oaidl|objbase|combaseapi|shellapi|shlobj|shlwapi|commctrl|commdlg|dwmapi|bcrypt|[a-z]*monitor[a-z]*api|setupapi|dbt|unistd|pthread|dlfcn|fcntl|sys/[a-z_/]*|X11/[A-Za-z_/]*|openssl/[a-z_/]*'

# reach[<folder>]: " <folder> <every layer its links reach> ", for matching by " name ".
declare -A reach
reach_of() {
  local found=" $1 " queue=(${links[$1]}) next
  while ((${#queue[@]})); do
    next=${queue[0]}
    queue=("${queue[@]:1}")
    [[ $found == *" $next "* ]] && continue
    found+="$next "
    queue+=(${links[$next]})
  done
  echo "$found"
}
for folder in "${!links[@]}"; do
  for link in ${links[$folder]}; do
    if [[ -z ${links[$link]+set} ]]; then
      echo "check-layers: dimwell_layer($folder ...) links dimwell_$link, which is no layer" >&2
      exit 1
    fi
  done
done
for folder in "${!links[@]}"; do reach[$folder]=$(reach_of "$folder"); done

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
      elif [[ -z ${links[$target]+set} || -z ${links[$layer]+set} ]]; then
        fail "$file:$line: a folder outside the layer picture: $text"
      elif [[ ${reach[$layer]} != *" $target "* ]]; then
        fail "$file:$line: $layer includes $target, which its links do not reach: $text"
      fi
    elif [[ -n $layer && $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<($os_headers)\.h\> ]]; then
      fail "$file:$line: an OS header outside src/platform/<backend>: $text"
    fi
  done < <(grep -n '#[[:space:]]*include' "$file" || true)
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

# Windows vocabulary: the portable layers (every layer but "windows", the seams of src/platform
# included) and the Linux backend speak of screens, services and settings in their own terms. WMI
# and its WQL, registry paths, PNP paths, the "\\.\DISPLAY1" and "\\?\DISPLAY#..." device names and
# COM's variant type names belong to src/windows and the Windows-facing backends. The program's own
# names stay free: the dump's "pnp" field, VarType and its codes.
vocabulary='WMI|Wmi|(\b|_)wmi|WQL|\bwql|\\SOFTWARE\b|HKEY_|\bHK(CU|LM)\b|PNP|Pnp|\bpnp[A-Z]|\\+[.?]\\+DISPLAY|DISPLAY#|DISPLAY\\+[A-Za-z0-9<]|VARTYPE|\bVT_[A-Z0-9_]+'
# The few places that must say them, as <file ERE>:<ERE of the words allowed there>; any other
# Windows word on the same line still fails.
vocabulary_allowed=(
  # The Windows program's help, for Windows users in three languages, names the service they must
  # turn on; its texts stay as they are.
  'src/i18n/documentation_(en|ru|uk)\.cpp:\bWMI\b'
  # EDID names a screen's maker by its three-letter "PNP ID".
  'src/platform/linux/identity/edid\.h:PNP (ID|id)'
  # The identity string the Linux program's device keys are digests of: users' stored active
  # screen names a key, so the string keeps its earlier form.
  'src/platform/linux/(screens/screen_identity|backlight/backlight_panels)\.h:"DISPLAY\\<model code>\\<instance>"'
  # A leak still to close, not a licence: the Linux program's demo runs the simulated Windows
  # machine through WMI and the Windows detector, for want of a simulated Linux one.
  'src/platform/linux/qt/main\.cpp:WMI|Wmi|wmi'
)
vocabulary_scope=(src/platform/linux)
for folder in "${!links[@]}"; do
  [[ $folder == windows || $folder == platform ]] || vocabulary_scope+=("src/$folder")
done
# The line's text without the words its file may say, so that only the others are judged.
without_allowed() {
  local file=$1 text=$2 entry
  for entry in "${vocabulary_allowed[@]}"; do
    [[ $file =~ ^${entry%%:*}$ ]] || continue
    while [[ $text =~ ${entry#*:} ]]; do
      text=${text/"${BASH_REMATCH[0]}"/}
    done
  done
  echo "$text"
}
while IFS= read -r -d '' file; do
  while IFS=: read -r line text; do
    without_allowed "$file" "$text" | grep -qE "$vocabulary" || continue
    fail "$file:$line: a Windows word outside src/windows and the Windows backends: $text"
  done < <(grep -nE "$vocabulary" "$file" || true)
done < <(
  find "${vocabulary_scope[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0
  find src/platform -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -print0
)

if ((failed)); then
  echo "check-layers: includes or words break the layer picture of CMakeLists.txt" >&2
  exit 1
fi
echo "check-layers: every include follows the layer picture; no Windows word leaves its layer"
