# bash completion for velum                                  -*- shell-script -*-
#
# Completes the commands, the options, the version components, the names of
# the themes in the catalog (~/.config/velum/themes/NAME.yaml or NAME.yml, and
# the built-in entries that `velum list` shows) for
# `use`, `try` and `get`, profile folders for --profiles and folders for
# --profiles-dir, and the installed theme's option names for `set`. Needs
# nothing from the bash-completion package.

# The catalog's theme names, one a line: file names ending in .yaml or .yml,
# without the extension.
_velum_themes() {
    local dir="${HOME:+$HOME/}.config/velum/themes"
    (
        shopt -s nullglob dotglob
        if [[ -d $dir ]]; then
            for f in "$dir"/*.yaml "$dir"/*.yml; do
                f=${f##*/}
                f=${f%.*}
                [[ -n $f ]] && printf '%s\n' "$f"
            done
        fi
        # The built-in entries, as `velum list` shows them.
        if command -v velum >/dev/null 2>&1; then
            velum list 2>/dev/null | sed -n -e 's/^\(.*[^ ]\)  *\[built in\].*$/\1/p'
        fi
    ) | LC_ALL=C sort -u
}

# The folder that holds the profiles: the given one, else the first of
# Firefox's usual places that exists.
_velum_profiles_dir() {
    if [[ -n $1 ]]; then
        local given=$1
        # shellcheck disable=SC2088 # a ~ typed on the command line, unexpanded
        [[ $given == "~/"* ]] && given=$HOME/${given#"~/"}
        printf '%s\n' "$given"
        return
    fi
    local home=${HOME:-.}
    local d
    for d in "$home/.mozilla/firefox" "${XDG_CONFIG_HOME:-$home/.config}/mozilla/firefox" \
        "$home/snap/firefox/common/.mozilla/firefox" \
        "$home/.var/app/org.mozilla.firefox/.mozilla/firefox"; do
        if [[ -d $d ]]; then
            printf '%s\n' "$d"
            return
        fi
    done
    printf '%s\n' "$home/.mozilla/firefox"
}

# The profile folder names inside a profiles folder, one a line.
_velum_profile_names() {
    local dir
    dir=$(_velum_profiles_dir "$1")
    [[ -d $dir ]] || return 0
    (
        shopt -s nullglob dotglob
        for f in "$dir"/*; do
            [[ -d $f && ${f##*/} =~ [a-z0-9]{8}\.[A-Za-z0-9_]+ ]] && printf '%s\n' "${f##*/}"
        done
    )
}

# The option names of the themes installed in the profiles, one a line, as
# `velum options --names` prints them.
_velum_option_names() {
    command -v velum >/dev/null 2>&1 || return 0
    velum ${1:+--profiles-dir="$1"} options --names 2>/dev/null
}

# Fills COMPREPLY with the lines of standard input that begin with $1, each
# quoted for the shell and prefixed with $2 (kept as typed).
_velum_reply() {
    local word=$1 prefix=$2 line
    while IFS= read -r line; do
        [[ $line == "$word"* ]] || continue
        COMPREPLY+=("$prefix$(printf '%q' "$line")")
    done
}

# Folders below the word being completed.
_velum_dirs() {
    local line
    compopt -o filenames 2>/dev/null
    while IFS= read -r line; do
        COMPREPLY+=("$line")
    done < <(compgen -d -- "$1")
}

# Completes a --profiles value: comma-separated profile folders, either names
# inside the profiles folder or paths.
_velum_profiles_value() {
    local cur=$1 profiles_dir=$2
    local head="" last=$cur
    if [[ $cur == *,* ]]; then
        head=${cur%,*},
        last=${cur##*,}
    fi
    # Relative entries lie inside the profiles folder; an absolute one is
    # any folder.
    if [[ $last == /* || $last == ~* ]]; then
        local line
        compopt -o filenames 2>/dev/null
        while IFS= read -r line; do
            COMPREPLY+=("$head$line")
        done < <(compgen -d -- "$last")
        return
    fi
    _velum_reply "$last" "$head" < <(_velum_profile_names "$profiles_dir")
}

# Which option, if any, takes the next word as its value: prints "profiles",
# "profiles-dir" or "schedule".
_velum_value_option() {
    case $1 in
        --profiles) echo profiles ;;
        --profiles-*) [[ --profiles-dir == "$1"* ]] && echo profiles-dir ;;
        --sc*) [[ --schedule == "$1"* ]] && echo schedule ;;
        --*) ;;
        -*p) [[ $1 =~ ^-a*p$ ]] && echo profiles ;;
    esac
}

_velum() {
    COMPREPLY=()
    local cur=${COMP_WORDS[COMP_CWORD]}
    local -a positionals=()
    local profiles_dir="" pending="" i word

    # Walk the words before the one being completed: options may stand
    # anywhere, so collect the positional words (the command first) and
    # remember the option that still waits for its value. bash splits
    # "--profiles=X" into "--profiles", "=" and "X".
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $pending ]]; then
            if [[ $word == = ]]; then
                continue
            fi
            [[ $pending == profiles-dir ]] && profiles_dir=$word
            pending=""
            continue
        fi
        case $word in
            --) ;;
            -*)
                pending=$(_velum_value_option "$word")
                ;;
            *) positionals+=("$word") ;;
        esac
    done

    if [[ -n $pending ]]; then
        [[ $cur == = ]] && cur=""
        if [[ $pending == profiles ]]; then
            _velum_profiles_value "$cur" "$profiles_dir"
        elif [[ $pending == schedule ]]; then
            _velum_reply "$cur" "" <<<$'daily\nweekly\noff'
        else
            _velum_dirs "$cur"
        fi
        return 0
    fi

    local command=${positionals[0]-}
    if [[ $cur == -* ]]; then
        local options="--help -h"
        [[ $command == version ]] ||
            options="--all-profiles -a --profiles= -p --profiles-dir= --browser= --skip-manifest-source --keep --offline --replace-edits --check --schedule= --log $options"
        [[ $command == version ]] || options="$options --json --names --color="
        local opt
        for opt in $options; do
            [[ $opt == "$cur"* ]] && COMPREPLY+=("$opt")
        done
        [[ ${COMPREPLY[0]-} == *= && ${#COMPREPLY[@]} -eq 1 ]] && compopt -o nospace 2>/dev/null
        return 0
    fi

    # set NAME=VALUE: the option names, each with its "="; bash splits a word
    # at "=", so a value being typed follows a word "=".
    if [[ $command == set ]]; then
        [[ $cur == = || ${COMP_WORDS[COMP_CWORD - 1]-} == = ]] && return 0
        local name
        while IFS= read -r name; do
            [[ $name == "$cur"* ]] && COMPREPLY+=("$name=")
        done < <(_velum_option_names "$profiles_dir")
        compopt -o nospace 2>/dev/null
        return 0
    fi

    case ${#positionals[@]}:$command in
        0:) _velum_reply "$cur" "" <<<$'use\ntry\nget\ncache\ninit\nreapply\nupdate\nrestore\nstatus\nlist\nversion\noptions\nset' ;;
        1:use | 1:try | 1:get) _velum_reply "$cur" "" < <(_velum_themes) ;;
        1:cache) _velum_reply "$cur" "" <<<clear ;;
        1:version) _velum_reply "$cur" "" <<<$'major\nminor\npatch' ;;
    esac
    return 0
}

complete -F _velum velum
