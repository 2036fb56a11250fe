# Sums the input sections that a GNU ld link map places into the image, per
# contributing object (an archive member counts as one object), and prints the
# largest. Only sections that take room in the file count: not .bss, not
# debugging sections, not sections the linker discarded.
# Usage: awk -v top=N -f linkmap.awk app.map
function short(path) {
  sub(/^.*\//, "", path)  # folder of the object or archive
  if (path ~ /ltrans/) return "our code, link-time optimised"
  if (path == "dll") return "base relocations"
  return path
}
function hex(text,    i, v, c) {
  v = 0
  text = tolower(substr(text, 3))
  for (i = 1; i <= length(text); i++) {
    c = index("0123456789abcdef", substr(text, i, 1)) - 1
    v = v * 16 + c
  }
  return v
}
# The archive of a member, "libstdc++.a(string-inst.o)" -> "libstdc++.a".
function library(name) {
  if (name ~ /\(/) sub(/\(.*$/, "", name)
  return name
}
function add(name, size) {
  if (name == "" || size == 0) return
  bytes[name] += size
  libs[library(name)] += size
  total += size
}
BEGIN { if (top == "") top = 15 }
/^Linker script and memory map/ { inMap = 1; next }
!inMap { next }
# An output section line ".bss 0x... 0x..." starts a new output section.
/^\.[^ ]+/ { out = $1; next }
/^\/DISCARD\// { out = "/DISCARD/"; next }
{
  if (out == ".bss" || out ~ /^\.debug/ || out == "/DISCARD/") next
  # " .text$name 0xADDR 0xSIZE file" or, when the name is long, the name on a
  # line of its own and " 0xADDR 0xSIZE file" on the next.
  if ($0 ~ /^ [^ *]/ && NF == 1) { pending = 1; next }
  if (pending && $1 ~ /^0x/ && $2 ~ /^0x/ && NF >= 3) {
    pending = 0
    add(short($3), hex($2))
    next
  }
  pending = 0
  if ($0 ~ /^ [^ *]/ && $2 ~ /^0x/ && $3 ~ /^0x/ && NF >= 4) add(short($4), hex($3))
  # Words the linker script places itself ("LONG 0x0"), counted apart.
  else if ($1 ~ /^0x/ && $2 ~ /^0x/ && $3 ~ /^(BYTE|SHORT|LONG|QUAD)$/) add("linker script data", hex($2))
}
function report(table, title,    n, i, j, k, t, order) {
  n = 0
  for (k in table) order[++n] = k
  # Selection sort: a few hundred entries at most.
  for (i = 1; i <= n; i++)
    for (j = i + 1; j <= n; j++)
      if (table[order[j]] > table[order[i]]) { t = order[i]; order[i] = order[j]; order[j] = t }
  printf "%10s  %s\n", "bytes", title
  for (i = 1; i <= n && i <= top; i++) printf "%10d  %s\n", table[order[i]], order[i]
  if (n > top) printf "%10s  (%d more)\n", "", n - top
}
END {
  report(bytes, "object or archive member")
  printf "\n"
  report(libs, "object or archive")
  printf "%10d  all, before section and file alignment\n", total
}
