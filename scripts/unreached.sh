#!/usr/bin/env bash
# Lists the functions our own libraries define that neither the program nor
# scvtool nor scvtool-draw keeps: each is built unoptimised (so nothing is
# inlined away) with every function in a section of its own, linked with
# --gc-sections, and the sections each link map keeps are compared with those
# the libraries hold. A function only the tests or the benchmarks call shows
# here; so does one reached only through a virtual table that nothing uses
# (kept, so not listed) or an inline function no code ever emitted (never
# listed).
#
#   scripts/unreached.sh [BUILD_DIR]    (default build-unreached/)
#
# Prints one line a function: folder, source file, name. SCORVANE_JOBS sets
# the build's jobs (nproc).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

DIR=$(mkdir -p "${1:-$SOURCE_DIR/build-unreached}" && cd "${1:-$SOURCE_DIR/build-unreached}" && pwd)
JOBS=${SCORVANE_JOBS:-$(nproc)}
PROGRAMS=(scorvane scvtool scvtool-draw)

export CCACHE_BASEDIR="$SOURCE_DIR" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
mkdir -p "$DIR/maps"
cmake -S "$SOURCE_DIR" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
  "-DCMAKE_CXX_FLAGS=-ffunction-sections -fdata-sections" \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--gc-sections -Wl,-Map=$DIR/maps/" >/dev/null
cmake --build "$DIR" -j "$JOBS" --target "${PROGRAMS[@]}" >/dev/null

cd "$DIR"
# The sections every link kept: ".text.NAME" from FILE(MEMBER) or FILE.
for program in "${PROGRAMS[@]}"; do
  awk '/^Linker script and memory map/ { on = 1 }
       on && /^ \.text\./ { name = $1; if (NF == 1) { getline; from = $3 } else from = $4
                           sub(/^\.text\./, "", name); sub(/.*\//, "", from); print name, from }' \
    "maps/$program.map"
done | sort -u > maps/kept.txt

# The functions each library defines: T (ours, of one file), t (static),
# W (inline or template, kept if any copy is). Standard library, Qt and
# compiler-made symbols are left out, and so are lambdas and local statics
# (their function is listed).
for library in libscv_*.a; do
  nm -A --defined-only "$library" | awk '$2 ~ /^[TtW]$/ { print $1, $2, $3 }'
done | awk '
  FNR == NR { kept[$1 " " $2] = 1; any[$1] = 1; next }
  {
    split($1, at, ":"); member = at[1] "(" at[2] ")"; name = $3
    if (name ~ /^_Z(N[KRO]*)?(S|[0-9]+Q|9__gnu_cxx)|^_Z[ZT]|^_Z[0-9]+qobject_cast|^_GLOBAL__|^__|^_ZL[0-9]+__gthread|localalias/) next
    # Special members the compiler wrote (inline constructors, destructors
    # and assignments) and inherited constructors are not ours to list.
    if ($2 == "W" && name ~ /C[12]E|CI[12]|D[012]Ev|aSE/) next
    # A complete constructor or destructor (C1, D1) lives in the section of
    # its base-object twin (C2, D2).
    twin = name; sub(/C1E/, "C2E", twin); sub(/D1E/, "D2E", twin)
    if ($2 == "W" ? (name in any || twin in any) : ((name " " member) in kept || (twin " " member) in kept)) next
    print at[1], at[2], name
  }' maps/kept.txt - | sort -u > maps/unreached.raw

# Folder, file and readable name; a unity object is looked up in the files it
# includes.
cut -d' ' -f3 maps/unreached.raw | c++filt |
  sed 's/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/std::string/g
       s/std::basic_string_view<char, std::char_traits<char> >/std::string_view/g; s/\[abi:cxx11\]//g' \
  > maps/unreached.names
paste -d' ' maps/unreached.raw maps/unreached.names | while read -r library member name readable; do
  folder=${library#libscv_}; folder=${folder%.a}
  file=${member%.o}
  if [[ $file == unity_* ]]; then
    qualified=${readable%%(*}; qualified=${qualified##* }
    file=$(grep -o '"[^"]*\.cpp"' "CMakeFiles/scv_$folder.dir/Unity/$file" | tr -d '"' |
           xargs grep -lF -- "$qualified(" | head -1 || true)
    file=${file#"$SOURCE_DIR"/}
  else
    file=${folder/_gui/\/gui}/$file
  fi
  printf '%s\t%s\t%s\n' "${folder/_gui/\/gui}" "${file:-(inline)}" "$readable"
done | sort -u
