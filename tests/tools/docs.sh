#!/usr/bin/env bash
# The manual pages, the commands' --help and the shell completion name the same options:
# every option of a command's help is in its manual page, in bash's completion of that
# command and in zsh's, and none of them names an option the help does not. The help
# itself says what people look for: SVG among convert's kinds, FILE... and the paging keys
# for view. Every option the help lists is one drawdt takes.
source "$(dirname "$0")/lib.sh" "$1"
command -v python3 > /dev/null || { echo "no python3: skipped"; exit 77; }

for c in "" render convert view info records; do
  $DRAWDT $c --help > "$TMP/help-${c:-drawdt}.txt" 2> /dev/null
  check "drawdt $c --help works" [ -s "$TMP/help-${c:-drawdt}.txt" ]
done
if [ -x "$BUILD/drawdt-view" ]; then
  "$BUILD/drawdt-view" --help > "$TMP/help-viewer.txt"
else
  : > "$TMP/help-viewer.txt"
fi

# What bash completes after "drawdt COMMAND -", one a line.
bash_options() {
  bash -c 'source "$1"; COMP_WORDS=(drawdt $2 -); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); _drawdt
           printf "%s\n" "${COMPREPLY[@]}"' _ "$SOURCE/tools/completion/drawdt.bash" "$1"
}
for c in render convert view info records; do bash_options $c > "$TMP/bash-$c.txt"; done

python3 - "$TMP" "$SOURCE" << 'PYTHON' > "$TMP/docs.txt"
import re, sys, pathlib
tmp, source = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z0-9-]*|-[A-Za-z0-9?])(?![\w-])")

def help_options(name):
    # The first column of the option lines: "  -s, --size WxH   the ..."
    found = set()
    for line in (tmp / f"help-{name}.txt").read_text().splitlines():
        m = re.match(r"^ {2,6}(-\S.*?)(?: {2,}|$)", line)
        if m:
            found |= set(OPTION.findall(m.group(1)))
    return found

def man_options(page):
    # The tags of .TP paragraphs, roff's \- read as -.
    lines = (source / "docs" / page).read_text().splitlines()
    found = set()
    for i, line in enumerate(lines[:-1]):
        if line.startswith(".TP"):
            found |= set(OPTION.findall(lines[i + 1].replace("\\-", "-").replace("\\fI", " ").replace("\\fR", " ")))
    return found

def report(what, got, want):
    missing, extra = sorted(want - got), sorted(got - want)
    print(f"{what}: " + ("ok" if not missing and not extra else f"missing {missing}, not in the help {extra}"))

common = {"--debug", "--classic", "--help", "-?"}
commands = ["render", "convert", "view", "info", "records"]
helps = {c: help_options(c) for c in commands}
everything = help_options("drawdt").union(*helps.values())
report("drawdt.1", man_options("drawdt.1"), everything)
viewer = help_options("viewer")
if viewer:
    report("drawdt-view.1", man_options("drawdt-view.1"), viewer)
    report("drawdt view --help within drawdt-view --help", viewer & helps["view"], helps["view"])
for c in commands:
    got = set((tmp / f"bash-{c}.txt").read_text().split())
    report(f"bash completion of {c}", got, helps[c] | common)
# zsh's: the options its _arguments entries name, '--size[...]' or {-s,--size}'[...]'.
zsh_option = re.compile(r"(?:'|\{|,|\))(--?[\w?][\w-]*)(?=[\[,}'])")
zsh = set(zsh_option.findall((source / "tools/completion/_drawdt").read_text().replace("-\\?", "-?")))
report("zsh completion", zsh, everything | {"--version"})
for c in ["render", "info"]:
    (tmp / f"options-{c}.txt").write_text("\n".join(sorted(helps[c])) + "\n")
PYTHON
while IFS= read -r line; do
  check "$line" [ "${line##*: }" = ok ]
done < "$TMP/docs.txt"
check "the checks of the documents ran" [ "$(grep -c . "$TMP/docs.txt")" -ge 8 ]

# Every option of render's and info's help is one drawdt takes: not an unknown option.
for c in render info; do
  for o in $(cat "$TMP/options-$c.txt"); do
    out=$($DRAWDT $c "$o" 2>&1)
    check "drawdt $c takes $o" [ "${out/unknown option/}" = "$out" ]
  done
done

check "bash reads the completion" bash -n "$SOURCE/tools/completion/drawdt.bash"
if command -v zsh > /dev/null; then
  check "zsh reads the completion" zsh -n "$SOURCE/tools/completion/_drawdt"
fi
check "convert's help names SVG among its kinds" grep -q '\.svg' "$TMP/help-convert.txt"
check "view's help takes FILE..." grep -q 'view FILE\.\.\.' "$TMP/help-view.txt"
check "view's help gives the paging keys" grep -q 'Page Down' "$TMP/help-view.txt"
check "the man page has no roff warnings" \
  bash -c '! command -v groff > /dev/null || [ -z "$(groff -man -Tutf8 -ww "$1" 2>&1 > /dev/null)" ]' _ "$SOURCE/docs/drawdt.1"
finish
