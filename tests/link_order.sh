#!/usr/bin/env bash
# Every symbol a folder's library leaves undefined is defined in that library
# or in a library of a layer below it, never in one above it nor in another
# folder of its own layer (cmake/layers.cmake). The linker alone misses an
# upward call whose definition something higher happened to pull in already;
# this reads the archives themselves. Arguments: RANK:FOLDER:ARCHIVE for each
# library, lowest layer first.
set -euo pipefail

ranks="" folders=""
for arg in "$@"; do
  rest=${arg#*:}
  ranks+="${arg%%:*} "
  folders+="${rest%%:*} "
done

for arg in "$@"; do
  rest=${arg#*:}
  # nm -P prints "name type [value size]"; member headers end with a colon.
  nm -P -g "${rest#*:}" | awk -v folder="${rest%%:*}" 'NF >= 2 && $1 !~ /:$/ { print folder, $2, $1 }'
done | awk -v ranks="$ranks" -v folders="$folders" '
  BEGIN {
    n = split(folders, names, " ")
    split(ranks, levels, " ")
    for (i = 1; i <= n; ++i)
      rank[names[i]] = levels[i]
  }
  # U: undefined; w and v: weak references that may stay unresolved;
  # strong: code, data and read-only data.
  $2 == "U" { used[++uses] = $1 " " $3; next }
  $2 == "w" || $2 == "v" { next }
  {
    defined[$1, $3] = 1
    if ($2 ~ /^[TDBRG]$/)
      owner[$3] = owner[$3] " " $1
  }
  END {
    faults = 0
    for (u = 1; u <= uses; ++u) {
      split(used[u], f, " ")
      folder = f[1]; symbol = f[2]
      if (!(symbol in owner))
        continue   # outside the program: the libraries it links
      ok = 0
      for (i = 1; i <= n && !ok; ++i)
        if ((names[i] == folder || rank[names[i]] < rank[folder]) && defined[names[i], symbol])
          ok = 1
      if (!ok) {
        print folder "/ uses " symbol ", defined in" owner[symbol] "/, which is not below it"
        ++faults
      }
    }
    if (faults > 0) {
      print faults " uses break the layer order"
      exit 1
    }
    print n " libraries use only their own code and that of the layers below"
  }' | c++filt
