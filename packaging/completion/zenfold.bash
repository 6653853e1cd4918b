# bash completion for zenfold-with and zenfold-tables. Installed once under
# each command's name in the folder bash-completion loads completions from;
# it needs nothing of bash-completion and can be sourced on its own.
#
# Set names and group names come from the commands found in PATH
# (zenfold-with --list, zenfold-tables --list): nothing when they fail.

_zenfold_encodings='utf-8 sjis shift_jis cp932 euc-jp gbk gb2312 euc-kr uhc cp949 big5 big5-hkscs cp950
    iso-8859-1 iso-8859-15 koi8-r cp1251 cp1252 cp437 cp850 cp866'

# $1 with its quotes and backslashes taken away, in REPLY.
_zenfold_dequote()
{
    local word=$1 c quote=
    REPLY=
    while [[ $word ]]; do
        c=${word:0:1} word=${word:1}
        if [[ $quote == "'" ]]; then
            [[ $c == "'" ]] && quote= || REPLY+=$c
        elif [[ $c == \\ && ( -z $quote || $word == [\"\\\$\`]* ) ]]; then
            REPLY+=${word:0:1} word=${word:1}
        elif [[ $c == [\"\'] && ( -z $quote || $c == "$quote" ) ]]; then
            [[ $quote ]] && quote= || quote=$c
        else
            REPLY+=$c
        fi
    done
}

# Sets words, cword, cur and strip from COMP_WORDS, COMP_LINE and
# COMP_POINT. bash splits "--encoding=sjis" and "a:b" into pieces; words
# joins them again (pieces with no space between them in COMP_LINE). cur is
# the current word up to the cursor, dequoted; strip is the part of it before
# the piece readline replaces, which each answer must lose.
_zenfold_words()
{
    local rest=$COMP_LINE i piece space joined start
    words=() cword=0 cur='' strip=''
    for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
        piece=${COMP_WORDS[i]}
        space=${rest%%[![:space:]]*}
        rest=${rest:${#space}}
        joined=
        if ((i > 0)) && [[ -z $space && $rest == "$piece"* ]]; then
            joined=${words[${#words[@]} - 1]}
            unset 'words[${#words[@]}-1]'
        fi
        if ((i == COMP_CWORD)); then
            # The piece up to the cursor; a piece of "=" or ":" alone is
            # the end of the word before the one readline replaces.
            start=$((${#COMP_LINE} - ${#rest}))
            piece=${piece:0:COMP_POINT > start ? COMP_POINT - start : 0}
            cword=${#words[@]}
            cur=$joined$piece
            [[ $piece && -z ${piece//[=:]/} ]] && strip=$cur || strip=$joined
            _zenfold_dequote "$cur"
            cur=$REPLY
            _zenfold_dequote "$strip"
            strip=$REPLY
            words+=("$cur")
        else
            words+=("$joined$piece")
        fi
        rest=${rest:${#COMP_WORDS[i]}}
    done
}

# Reads words as a command of GNU-style options does: options anywhere,
# "--" ending them (or the first operand, with POSIXLY_CORRECT). $1: the
# short options that take a value, $2: those that take the rest of their
# word as an optional one, $3: the long options that take a value. Sets
# value to the option whose value cur is ("-e", "--encoding"; "--in-place"
# for "--in-place=") and prefix to the part of cur before that value;
# operand to the number of operands before cur, or -1 when cur is an option
# or a value; seen to the options given, in spaces.
_zenfold_parse()
{
    local i word next='' options=1 j c
    value='' prefix='' operand=0 seen=' '
    for ((i = 1; i < ${#words[@]}; i++)); do
        word=${words[i]}
        if ((i == cword)); then
            if [[ $next ]]; then
                value=$next operand=-1
            elif [[ $options && $word == -* ]]; then
                operand=-1
                if [[ $word == --*=* ]]; then
                    value=${word%%=*} prefix=$value=
                elif [[ $word == -[!-]* ]]; then
                    for ((j = 1; j < ${#word}; j++)); do
                        c=${word:j:1}
                        [[ $1$2 == *"$c"* ]] || continue
                        ((j + 1 < ${#word})) && value=-$c prefix=${word:0:j+1}
                        break
                    done
                fi
            fi
            next=
        elif [[ $next ]]; then
            next=
        elif [[ $options && $word == -?* ]]; then
            seen+="$word "
            if [[ $word == -- ]]; then
                options=
            elif [[ $word == --* ]]; then
                [[ " $3 " == *" $word "* ]] && next=$word
            else
                for ((j = 1; j < ${#word}; j++)); do
                    c=${word:j:1}
                    [[ $2 == *"$c"* ]] && break
                    if [[ $1 == *"$c"* ]]; then
                        ((j + 1 == ${#word})) && next=-$c
                        break
                    fi
                done
            fi
        elif ((i < cword)); then
            ((operand++))
            # As in getopt, POSIXLY_CORRECT ends the options at the first operand.
            [[ ${POSIXLY_CORRECT+set} ]] && options=
        fi
    done
}

# Adds the words compgen "$@" gives to COMPREPLY, each less strip.
_zenfold_add()
{
    local answer
    while IFS= read -r answer; do
        COMPREPLY+=("${answer#"$strip"}")
    done < <(compgen "$@")
}

# Adds to COMPREPLY the first word of each line that command "$@" prints
# where it begins with cur, less strip (taken as they are: no compgen -W,
# which would expand them).
_zenfold_add_names()
{
    local name _
    while read -r name _; do
        [[ $name == "$cur"* ]] && COMPREPLY+=("${name#"$strip"}")
    done < <(command "$@" 2>/dev/null)
}

_zenfold_with()
{
    local words cword cur strip value prefix operand seen given
    COMPREPLY=()
    _zenfold_words
    _zenfold_parse et i '--encoding --invalid --to --unmappable'
    case $value in
    -e | --encoding)
        given=${cur:${#prefix}}
        _zenfold_add -P "$prefix" -W "auto $_zenfold_encodings" -- "${given,,}"
        ;;
    -t | --to)
        given=${cur:${#prefix}}
        _zenfold_add -P "$prefix" -W "utf-8-bom $_zenfold_encodings" -- "${given,,}"
        ;;
    --invalid)
        _zenfold_add -P "$prefix" -W 'pass stop replace' -- "${cur:${#prefix}}"
        ;;
    --unmappable)
        _zenfold_add -P "$prefix" -W 'stop replace replace= html' -- "${cur:${#prefix}}"
        ;;
    ?*) ;; # -i's suffix
    *)
        if ((operand < 0)); then
            _zenfold_add -W '-k --keep-line-ends -c --crlf -e --encoding -t --to -i --in-place --invalid
                --unmappable -v --verbose --check --guess --list --help --version' -- "$cur"
        elif ((operand == 0)) && [[ $seen != *' --guess '* ]]; then
            # SET: a set name, or a folder (a name with a /).
            _zenfold_add_names zenfold-with --list
            compopt -o filenames 2>/dev/null
            _zenfold_add -d -- "$cur"
        else
            compopt -o filenames 2>/dev/null
            _zenfold_add -f -- "$cur"
        fi
        ;;
    esac
}

_zenfold_tables()
{
    local words cword cur strip value prefix operand seen given
    COMPREPLY=()
    _zenfold_words
    _zenfold_parse eaxo '' '--encoding --add --except --output --check'
    case $value in
    -e | --encoding)
        given=${cur:${#prefix}}
        _zenfold_add -P "$prefix" -W "$_zenfold_encodings" -- "${given,,}"
        ;;
    -o | --output | --check)
        compopt -o filenames 2>/dev/null
        _zenfold_add -d -P "$prefix" -- "${cur:${#prefix}}"
        ;;
    ?*) ;; # characters of -a and -x
    *)
        if ((operand < 0)); then
            _zenfold_add -W '-e --encoding -a --add -r --reverse -x --except -o --output --check --list --help
                --version' -- "$cur"
        else
            _zenfold_add_names zenfold-tables --list
        fi
        ;;
    esac
}

complete -F _zenfold_with zenfold-with
complete -F _zenfold_tables zenfold-tables
