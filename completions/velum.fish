# fish completion for velum: commands, options, version components, the
# names of the themes in the catalog (~/.config/velum/themes/NAME.yaml or
# NAME.yml) for `use`, `try` and `get`, profile folders for --profiles, and the
# installed theme's option names for `set`.

# The positional words typed so far (the command first), options and their
# values left out.
function __velum_positionals
    set -l words (commandline -opc)
    set -e words[1]
    set -l skip 0
    for w in $words
        if test $skip -eq 1
            set skip 0
            continue
        end
        switch $w
            case --profiles --profiles-d --profiles-di --profiles-dir
                set skip 1
            case '--*'
            case '-*p'
                string match -qr -- '^-a*p$' $w; and set skip 1
            case '-*'
            case '*'
                echo $w
        end
    end
end

# True when the positional words typed so far are exactly the arguments.
function __velum_at
    set -l typed (__velum_positionals)
    test (count $typed) -eq (count $argv); or return 1
    for i in (seq (count $argv))
        test "$typed[$i]" = "$argv[$i]"; or return 1
    end
end

function __velum_no_command
    test (count (__velum_positionals)) -eq 0
end

function __velum_command_is
    set -l typed (__velum_positionals)
    test (count $typed) -ge 1; and test "$typed[1]" = $argv[1]
end

# The catalog's theme names: file names ending in .yaml or .yml, without the
# extension.
function __velum_themes
    set -l dir .config/velum/themes
    set -q HOME; and test -n "$HOME"; and set dir $HOME/$dir
    begin
        if test -d $dir
            for f in $dir/*.yaml $dir/*.yml $dir/.*.yaml $dir/.*.yml
                string replace -r '^.*/(.+)\.ya?ml$' '$1' -- $f
            end
        end
        # The built-in entries, as `velum list` shows them.
        if command -q velum
            velum list 2>/dev/null | string replace -rf '^(.*\S) +\[built in\].*$' '$1'
        end
    end | sort -u
end

# The profile folder names in the profiles folder (--profiles-dir when given,
# else the first of Firefox's usual places that exists).
function __velum_profiles
    set -l dir
    set -l words (commandline -opc)
    for i in (seq (count $words))
        switch $words[$i]
            case '--profiles-dir=*'
                set dir (string replace -- '--profiles-dir=' '' $words[$i])
            case --profiles-dir
                set -q words[(math $i + 1)]; and set dir $words[(math $i + 1)]
        end
    end
    set dir (string replace -r -- '^~/' "$HOME/" $dir)
    if test -z "$dir"
        set -l home .
        set -q HOME; and test -n "$HOME"; and set home $HOME
        set -l config $home/.config
        set -q XDG_CONFIG_HOME; and test -n "$XDG_CONFIG_HOME"; and set config $XDG_CONFIG_HOME
        set dir $home/.mozilla/firefox
        for d in $home/.mozilla/firefox $config/mozilla/firefox \
                $home/snap/firefox/common/.mozilla/firefox \
                $home/.var/app/org.mozilla.firefox/.mozilla/firefox
            if test -d $d
                set dir $d
                break
            end
        end
    end
    # Complete the last entry of a comma-separated list.
    set -l token (commandline -ct | string replace -r -- '^(-p|--profiles=)' '')
    set -l head (string replace -r -- '[^,]*$' '' $token)
    for f in $dir/*/
        set -l name (basename $f)
        string match -qr -- '[a-z0-9]{8}\.\w+' $name; and echo $head$name
    end
end

# The option names of the themes installed in the profiles, as `velum options
# --names` prints them, each followed by "=".
function __velum_option_names
    command -q velum; or return
    set -l args
    set -l words (commandline -opc)
    for i in (seq (count $words))
        switch $words[$i]
            case '--profiles-dir=*'
                set args $words[$i]
            case --profiles-dir
                set -q words[(math $i + 1)]; and set args --profiles-dir=$words[(math $i + 1)]
        end
    end
    velum $args options --names 2>/dev/null | string replace -r -- '$' '='
end

complete -c velum -f

complete -c velum -n __velum_no_command -a use -d 'Install a theme into profiles'
complete -c velum -n __velum_no_command -a try -d 'Try a theme in a throw-away profile'
complete -c velum -n __velum_no_command -a get -d 'Download a theme into the cache only'
complete -c velum -n __velum_no_command -a cache -d 'Remove the cache (cache clear)'
complete -c velum -n __velum_no_command -a init -d 'Write a velum.yaml skeleton'
complete -c velum -n __velum_no_command -a reapply -d "Install every profile's recorded theme again"
complete -c velum -n __velum_no_command -a update -d 'Install the new commits of the recorded themes'
complete -c velum -n __velum_no_command -a restore -d 'Put profiles back as they were before velum'
complete -c velum -n __velum_no_command -a status -d 'Show what velum installed into each profile'
complete -c velum -n __velum_no_command -a list -d 'Show the themes of the catalog'
complete -c velum -n __velum_no_command -a version -d 'Print the version or one of its numbers'
complete -c velum -n __velum_no_command -a options -d 'Show the options of the installed theme'
complete -c velum -n __velum_no_command -a set -d 'Set options of the installed theme (NAME=VALUE)'

complete -c velum -n '__velum_at use; or __velum_at try; or __velum_at get' -a '(__velum_themes)' -d 'Catalog theme'
complete -c velum -n '__velum_at cache' -a clear -d 'Remove the cache'
complete -c velum -n '__velum_at version' -a 'major minor patch' -d 'Version component'
complete -c velum -n '__velum_command_is set' -a '(__velum_option_names)' -d 'Theme option'

set -l options_allowed 'not __velum_command_is version'
complete -c velum -n $options_allowed -s a -l all-profiles -d 'Apply the theme to all profiles'
complete -c velum -n $options_allowed -s p -l profiles -x -a '(__velum_profiles)' -d 'Profiles to apply the theme to (comma-separated)'
complete -c velum -n $options_allowed -l profiles-dir -x -a '(__fish_complete_directories)' -d 'Directory that contains profile directories'
complete -c velum -n $options_allowed -l browser -x -a 'firefox firefox-developer firefox-nightly librewolf floorp waterfox zen mullvad-browser' -d 'Only the profiles of these browsers (comma-separated)'
complete -c velum -n $options_allowed -l skip-manifest-source -d "Don't ask to show the manifest source"
complete -c velum -n $options_allowed -l keep -d 'Keep the profile that try made and print its path'
complete -c velum -n $options_allowed -l offline -d "Don't ask the remotes whether they moved (status)"
complete -c velum -n $options_allowed -l replace-edits -d 'Replace files changed by hand without asking (kept first)'
complete -c velum -n $options_allowed -l check -d 'update: change nothing, say what would move'
complete -c velum -n $options_allowed -l schedule -x -a 'daily weekly off' -d 'update: run update -a by itself, or off'
complete -c velum -n $options_allowed -l log -d "Append the output to update.log in velum's folder"
complete -c velum -n $options_allowed -l json -d 'options, status, list: print JSON'
complete -c velum -n $options_allowed -l names -d 'options: print the option names only'
complete -c velum -n $options_allowed -l color -x -a 'auto always never' -d 'Colour the output'
complete -c velum -s h -l help -d 'Show the usage text'
