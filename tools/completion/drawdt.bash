# bash completion for drawdt: commands, each command's options, and the values they take.

_drawdt() {
  local cur prev words cword
  if declare -F _init_completion > /dev/null; then
    _init_completion || return
  else
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
  fi

  local global="--debug --classic --version --help -?"
  local produce="-o --output --outdir -f --format -s --size -w --width -h -H --height -a --keep-aspect --pad
    -z --zoom -b --background -j --jobs --timeout --memory-limit -r --recursive --files-from -0 --null
    -q --quiet -v --verbose --partial --help -?"
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      render | convert | view | info | records) command=${words[i]}; break ;;
    esac
  done

  case $prev in
    -o | --output) compopt -o filenames 2> /dev/null; COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --outdir) compopt -o filenames 2> /dev/null; COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --files-from) compopt -o filenames 2> /dev/null; COMPREPLY=($(compgen -f -- "$cur")); return ;;
    -f | --format) COMPREPLY=($(compgen -W "png dr2d svg" -- "$cur")); return ;;
    -b | --background) COMPREPLY=($(compgen -W "transparent white black red green blue" -- "$cur")); return ;;
    -s | --size | -w | --width | -h | -H | --height | -z | --zoom | -j | --jobs | --timeout | --memory-limit)
      return ;;
  esac

  local options
  case $command in
    "") options="$global render convert view info records" ;;
    render | convert) options="$produce --debug --classic" ;;
    view) options="-s --size --help -? --debug --classic" ;;
    info) options="--json --partial --help -? --debug --classic" ;;
    records) options="--partial --help -? --debug --classic" ;;
  esac
  if [[ -z $command || $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  compopt -o filenames 2> /dev/null
  COMPREPLY=($(compgen -f -X '!*.@(svg|SVG|dr2d|DR2D|iff|IFF)' -- "$cur") $(compgen -d -- "$cur"))
}

complete -F _drawdt drawdt
