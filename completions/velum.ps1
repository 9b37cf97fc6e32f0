# PowerShell completion for velum (velum.exe on Windows).
#
# Completes the commands, the options, the version components, the names of
# the themes in the catalog (%APPDATA%\velum\themes\NAME.yaml or NAME.yml, and
# the built-in entries that `velum list` shows) for `use`, `try` and `get`,
# profile folders for --profiles (comma-separated) and folders for
# --profiles-dir, and the installed theme's option names for `set`.
#
# Load it from your profile ($PROFILE):
#     . "C:\path\to\velum\completions\velum.ps1"

$script:VelumCommands = @('use', 'try', 'get', 'cache', 'init', 'reapply', 'update', 'restore', 'status',
    'list', 'version', 'options', 'set')
$script:VelumOptions = @('--all-profiles', '-a', '--profiles=', '-p', '--profiles-dir=',
    '--browser=', '--skip-manifest-source', '--keep', '--offline', '--replace-edits', '--check', '--schedule=', '--log', '--json', '--names', '--color=', '--help', '-h')

# The folder velum keeps its catalog in.
function script:VelumConfigDir {
    $roaming = $env:APPDATA
    if (-not $roaming) { $roaming = Join-Path $HOME 'AppData\Roaming' }
    Join-Path $roaming 'velum'
}

# The catalog's theme names: the user's own manifests, then the built-in
# entries as `velum list` shows them ("NAME  [built in] ...").
function script:VelumThemes {
    $names = @()
    $dir = Join-Path (VelumConfigDir) 'themes'
    if (Test-Path -LiteralPath $dir -PathType Container) {
        $names += Get-ChildItem -LiteralPath $dir -File -ErrorAction SilentlyContinue |
            Where-Object { $_.Extension -ceq '.yaml' -or $_.Extension -ceq '.yml' } |
            ForEach-Object { $_.BaseName } | Where-Object { $_ }
    }
    if (Get-Command velum -ErrorAction SilentlyContinue) {
        $names += velum list 2>$null | ForEach-Object {
            if ($_ -match '^(.*\S)\s+\[built in\]') { $Matches[1] }
        }
    }
    $names | Sort-Object -Unique -CaseSensitive
}

# The folder that holds the profiles: the one given with --profiles-dir, else
# Firefox's own under %APPDATA%.
function script:VelumProfilesDir([string]$given) {
    if ($given) {
        if ($given.StartsWith('~\') -or $given.StartsWith('~/')) {
            return Join-Path $HOME $given.Substring(2)
        }
        return $given
    }
    $roaming = $env:APPDATA
    if (-not $roaming) { $roaming = Join-Path $HOME 'AppData\Roaming' }
    Join-Path $roaming 'Mozilla\Firefox\Profiles'
}

# The profile folder names (eight letters or digits, a dot and a name).
function script:VelumProfileNames([string]$profilesDir) {
    $dir = VelumProfilesDir $profilesDir
    if (-not (Test-Path -LiteralPath $dir -PathType Container)) { return @() }
    Get-ChildItem -LiteralPath $dir -Directory -ErrorAction SilentlyContinue |
        Where-Object { $_.Name -cmatch '[a-z0-9]{8}\.\w+' } | ForEach-Object { $_.Name }
}

# The option names of the themes installed in the profiles.
function script:VelumOptionNames([string]$profilesDir) {
    if (-not (Get-Command velum -ErrorAction SilentlyContinue)) { return @() }
    if ($profilesDir) { velum "--profiles-dir=$profilesDir" options --names 2>$null }
    else { velum options --names 2>$null }
}

# Quotes a completion for the command line when it holds spaces or quotes.
function script:VelumQuote([string]$text) {
    if ($text -match '[\s''"`$&(){};,|<>@#]') { return "'" + ($text -replace "'", "''") + "'" }
    $text
}

function script:VelumResults([string[]]$candidates, [string]$word, [string]$prefix = '') {
    foreach ($c in $candidates) {
        if ($c.StartsWith($word, [System.StringComparison]::Ordinal)) {
            $text = VelumQuote ($prefix + $c)
            [System.Management.Automation.CompletionResult]::new($text, $c, 'ParameterValue', $c)
        }
    }
}

# Folders below the word being completed.
function script:VelumFolders([string]$word, [string]$prefix = '') {
    $parent = Split-Path -Path $word -Parent
    $leaf = Split-Path -Path $word -Leaf
    if ($word.EndsWith('\') -or $word.EndsWith('/')) { $parent = $word; $leaf = '' }
    if (-not $parent) { $parent = '.' }
    if (-not (Test-Path -LiteralPath $parent -PathType Container)) { return }
    Get-ChildItem -LiteralPath $parent -Directory -ErrorAction SilentlyContinue |
        Where-Object { $_.Name.StartsWith($leaf, [System.StringComparison]::OrdinalIgnoreCase) } |
        ForEach-Object {
            $path = if ($parent -eq '.' -and -not $word.StartsWith('.')) { $_.Name } else { Join-Path $parent $_.Name }
            $text = VelumQuote ($prefix + $path)
            [System.Management.Automation.CompletionResult]::new($text, $_.Name, 'ProviderContainer',
                $path)
        }
}

# Which option, if any, takes the next word as its value.
function script:VelumValueOption([string]$word) {
    if ($word -ceq '--profiles') { return 'profiles' }
    if ($word.StartsWith('--profiles-') -and '--profiles-dir'.StartsWith($word)) {
        return 'profiles-dir'
    }
    if ($word -cmatch '^-a*p$') { return 'profiles' }
    ''
}

Register-ArgumentCompleter -Native -CommandName velum, velum.exe -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    # The words before the one being completed: options may stand anywhere,
    # so collect the positional words (the command first), the profiles folder
    # given so far, and the option that still waits for its value.
    $positionals = @()
    $profilesDir = ''
    $pending = ''
    $elements = $commandAst.CommandElements
    for ($i = 1; $i -lt $elements.Count; $i++) {
        $element = $elements[$i]
        # The element that reaches the cursor is the word being completed.
        if ($element.Extent.EndOffset -ge $cursorPosition) { break }
        $word = $element.Extent.Text
        if ($element -is [System.Management.Automation.Language.StringConstantExpressionAst]) {
            $word = $element.Value
        }
        if ($pending) {
            if ($pending -eq 'profiles-dir') { $profilesDir = $word }
            $pending = ''
            continue
        }
        if ($word -like '--profiles-dir=*') { $profilesDir = $word.Substring(15); continue }
        if ($word -eq '--') { continue }
        if ($word.StartsWith('-')) { $pending = VelumValueOption $word; continue }
        $positionals += $word
    }

    $word = $wordToComplete
    if ($word.Length -ge 2 -and ($word[0] -eq "'" -or $word[0] -eq '"')) { $word = $word.Substring(1) }

    # --profiles=A,B and --profiles-dir=D written as one word.
    if ($word -like '--profiles=*' -or $word -cmatch '^-a*p.+') {
        $value = if ($word.StartsWith('--')) { $word.Substring(11) } else { $word.Substring($word.IndexOf('p') + 1) }
        $head = $word.Substring(0, $word.Length - $value.Length)
        $pending = 'profiles'
        $word = $value
    } elseif ($word -like '--profiles-dir=*') {
        return VelumFolders $word.Substring(15) '--profiles-dir='
    } else {
        $head = ''
    }

    if ($pending -eq 'profiles-dir') { return VelumFolders $word }
    if ($pending -eq 'profiles') {
        $last = $word
        if ($word.Contains(',')) {
            $head += $word.Substring(0, $word.LastIndexOf(',') + 1)
            $last = $word.Substring($word.LastIndexOf(',') + 1)
        }
        # An absolute entry is any folder; a relative one lies in the profiles folder.
        if ($last -match '^([A-Za-z]:[\\/]|[\\/]|~)') { return VelumFolders $last $head }
        return VelumResults (VelumProfileNames $profilesDir) $last $head
    }

    $command = if ($positionals.Count -gt 0) { $positionals[0] } else { '' }
    if ($word.StartsWith('-')) {
        $options = $script:VelumOptions
        if ($command -eq 'version') { $options = @('--help', '-h') }
        return VelumResults $options $word
    }
    if ($command -eq 'set') {
        if ($word.Contains('=')) { return }
        return VelumResults (VelumOptionNames $profilesDir | ForEach-Object { "$_=" }) $word
    }
    switch ("$($positionals.Count):$command") {
        '0:' { return VelumResults $script:VelumCommands $word }
        { $_ -in '1:use', '1:try', '1:get' } { return VelumResults (VelumThemes) $word }
        '1:cache' { return VelumResults @('clear') $word }
        '1:version' { return VelumResults @('major', 'minor', 'patch') $word }
    }
}
