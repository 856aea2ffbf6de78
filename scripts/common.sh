# Shared by run.sh and test.sh: installs the Debian packages the build needs
# (only those missing) and builds the project incrementally in build/.

set -euo pipefail

SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${SCORVANE_BUILD_DIR:-$SOURCE_DIR/build}

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libfreetype-dev libgif-dev libfluidsynth-dev
  timgm6mb-soundfont lilypond-fonts fonts-liberation2
  libsane-dev sane-utils libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth poppler-utils zlib1g-dev abcmidi abcm2ps
)

# A phase of a long command: its title when it starts, its wall time and the
# processor time (user and system) of the commands it ran when it ends.
# With SCORVANE_PHASE_TIMES naming a file, each ended phase also adds a line
# "SECONDS PROCESSOR_SECONDS TITLE" to it (.ci/run sums them up).
# The processor time of the commands this shell (or subshell) ran and waited
# for, in hundredths of a second; /proc is read in this shell, as a command
# substitution would be a child that has waited for nothing.
children_cpu() {
  local stat
  read -r stat </proc/$BASHPID/stat
  # The fields after the command's name (in brackets): cutime and cstime
  # are the 14th and 15th, in clock ticks.
  local fields=(${stat##*) })
  local ticks=${SCORVANE_CLOCK_TICKS:=$(getconf CLK_TCK)}
  phase_cpu_now=$(((fields[13] + fields[14]) * 100 / ticks))
}
phase_start() {
  phase_title=$*
  phase_began=$(date +%s)
  children_cpu
  phase_cpu_began=$phase_cpu_now
  echo
  echo "== $phase_title"
}
phase_end() {
  local took=$(($(date +%s) - phase_began))
  children_cpu
  local cpu=$(((phase_cpu_now - phase_cpu_began + 50) / 100))
  echo "   ($took s; processor $cpu s)"
  if [ -n "${SCORVANE_PHASE_TIMES:-}" ]; then
    echo "$took $cpu $phase_title" >>"$SCORVANE_PHASE_TIMES"
  fi
}

install_missing_packages() {
  local missing=()
  local pkg
  for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    # Another installation may hold apt's lock for a while: wait for it.
    local wait=(-o DPkg::Lock::Timeout=600)
    $sudo apt-get "${wait[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build_project() {
  # ccache hits across clones in different folders.
  export CCACHE_BASEDIR="$SOURCE_DIR"
  export CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
  # A unit not in the cache is compiled straight away: the cache's key comes
  # from the dependency file the compiler writes, not from a run of the
  # preprocessor first (about 4 per cent of the compile time with an empty
  # cache).
  export CCACHE_DEPEND=1
  # SCORVANE_CMAKE_OPTIONS (an array) adds options to the configuration; an
  # option the build folder does not hold yet configures it again.
  local options=(${SCORVANE_CMAKE_OPTIONS[@]+"${SCORVANE_CMAKE_OPTIONS[@]}"})
  local option stale=0
  for option in "${options[@]}"; do
    local name=${option#-D} value=${option#*=}
    name=${name%%=*}
    grep -qx "$name:[A-Z]*=$value" "$BUILD_DIR/CMakeCache.txt" 2>/dev/null || stale=1
  done
  if [ ! -f "$BUILD_DIR/build.ninja" ] || [ "$stale" -eq 1 ]; then
    cmake -S "$SOURCE_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
  fi
  cmake --build "$BUILD_DIR" "$@"
}
