# Helpers that find, drive and photograph the program's windows on an X
# display (Xvfb, no window manager). Sourced by the screenshot and acceptance
# scripts; needs xdotool and imagemagick. Every wait is a bounded poll.

# How long a wait for a window may take, in tenths of a second.
: "${XWIN_WAIT_TENTHS:=150}"

# Prints the id of a visible top-level window whose title is exactly $1,
# waiting (bounded) for it to appear; fails with a message when none does.
window_named() {
    local id
    for _ in $(seq "${2:-$XWIN_WAIT_TENTHS}"); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "no window \"$1\" appeared" >&2
    return 1
}

# Waits (bounded) until window $1 is no longer shown.
window_gone() {
    for _ in $(seq "${2:-$XWIN_WAIT_TENTHS}"); do
        if ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            return 0
        fi
        sleep 0.1
    done
    echo "window $1 ($(xdotool getwindowname "$1" 2>/dev/null)) is still shown" >&2
    return 1
}

# Gives window $1 the keyboard focus and raises it, so that the keys which
# follow go to it.
focus_window() {
    xdotool windowraise "$1" 2>/dev/null || true
    xdotool windowfocus --sync "$1"
}

# Presses keys in window $1 (focused first): focus_keys ID alt+m o
focus_keys() {
    local id=$1
    shift
    focus_window "$id"
    xdotool key --delay 60 "$@"
}

# Types text into the widget that has the focus in the window $1.
focus_type() {
    focus_window "$1"
    xdotool type --delay 20 "$2"
}

# Waits (bounded) until the file $1 exists and is not empty.
file_appears() {
    for _ in $(seq "${2:-$XWIN_WAIT_TENTHS}"); do
        if [[ -s $1 ]]; then
            return 0
        fi
        sleep 0.1
    done
    echo "no file $1 was written" >&2
    return 1
}

# A checksum of what window $1 shows now.
window_picture() {
    import -window "$1" rgb:- 2>/dev/null | md5sum
}

# Saves one window, cut to its own size, as a small PNG, once it has stopped
# changing (the same picture twice, half a second apart) or after $3 tenths
# of a second (default 30): a scan still counting is photographed at its end.
capture() {
    local id=$1 file=$2 last now
    last=$(window_picture "$id")
    for _ in $(seq $((${3:-30} / 5))); do
        sleep 0.5
        now=$(window_picture "$id")
        [[ $now == "$last" ]] && break
        last=$now
    done
    import -window "$id" "png:$file.tmp"
    convert "png:$file.tmp" -strip -colors 256 -define png:compression-level=9 "png8:$file"
    rm -f "$file.tmp"
    echo "wrote $file"
}

# Puts a marker on the clipboard (held by an xclip the caller stops with
# clipboard_release) and waits (bounded) until it is there.
clipboard_mark() {
    clip_marker="unset-$RANDOM$RANDOM"
    printf "%s" "$clip_marker" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
    clip_holder=$!
    for _ in $(seq 30); do
        [[ $(xclip -selection clipboard -o 2>/dev/null) == "$clip_marker" ]] && return 0
        sleep 0.1
    done
}

clipboard_release() {
    kill "$clip_holder" 2>/dev/null || true
    wait "$clip_holder" 2>/dev/null || true
}

# Copies the text of the field that has the focus in window $1 (select all,
# copy) and prints it once the clipboard has it (bounded wait); prints
# nothing when no text field has the focus.
field_text() {
    local got
    clipboard_mark
    focus_keys "$1" ctrl+a ctrl+c
    for _ in $(seq 20); do
        got=$(xclip -selection clipboard -o 2>/dev/null || true)
        if [[ $got != "$clip_marker" ]]; then
            clipboard_release
            printf '%s\n' "$got"
            return 0
        fi
        sleep 0.1
    done
    clipboard_release
}

# Replaces the text of the field that has the focus in window $1 with $2 and
# reads it back through the clipboard: the keys have been handled, and by the
# field meant. Needs xclip.
fill_field() {
    local id=$1 text=$2 got
    focus_keys "$id" ctrl+a
    xdotool type --delay 20 "$text"
    for _ in $(seq 3); do
        got=$(field_text "$id")
        [[ $got == "$text" ]] && return 0
    done
    echo "the focused field of \"$(xdotool getwindowname "$id")\" does not hold \"$text\" (it holds \"$got\")" >&2
    return 1
}

# The ids of the windows shown now, sorted.
visible_windows() {
    xdotool search --onlyvisible --name '' 2>/dev/null | sort || true
}

# Opens a menu of window $1 with its access key $2 (alt+m), waits (bounded)
# for its pop-up (a newly shown top-level window), and presses the keys that
# follow in it. Fails, pressing nothing more, when no pop-up opens: a menu
# disabled for the moment.
menu_command() {
    local id=$1 key=$2 before
    shift 2
    before=$(visible_windows)
    # A window shown a moment ago may not take keys yet: the key is pressed
    # again (a few times) while no pop-up has opened.
    for _ in 1 2 3; do
        focus_keys "$id" "$key"
        for _ in $(seq 10); do
            if [[ -n $(comm -13 <(echo "$before") <(visible_windows)) ]]; then
                xdotool key --delay 60 "$@"
                return 0
            fi
            sleep 0.1
        done
    done
    return 1
}
