#!/bin/sh
# @NAME@ setup package: this POSIX shell header, then a gzip-compressed tar payload of
# exactly PAYLOAD_SIZE bytes, then possibly a package signature (which is never read here).
#
# Switches (Inno Setup's, case-insensitive): /VERYSILENT /SILENT /SP- /NORESTART
# /SUPPRESSMSGBOXES, /DIR=<folder>, /LANG=<code>, /LOG (a log in the temporary folder) or
# /LOG=<file>, and @EXTRA_SWITCH@<value>, recorded in the log. Unknown switches are logged
# and ignored. Exit codes as Inno Setup's: 0 installed, 1 setup could not start,
# 4 installation failed.
PRODUCT=@NAME@
EXTRA_SWITCH=@EXTRA_SWITCH@
PAYLOAD_OFFSET=@PAYLOAD_OFFSET@
PAYLOAD_SIZE=@PAYLOAD_SIZE@

log_file=
silent=0

upper() { printf '%s' "$1" | tr '[:lower:]' '[:upper:]'; }

log() {
  line="$(date '+%Y-%m-%d %H:%M:%S.%3N')   $*"
  if [ -n "$log_file" ]; then printf '%s\n' "$line" >> "$log_file"; fi
  if [ "$silent" = 0 ]; then printf '%s\n' "$line" >&2; fi
}

# fail CODE MESSAGE: logs (or, before the log exists, prints) and ends with CODE.
fail() {
  code=$1
  shift
  if [ -n "$log_file" ]; then
    log "$*"
    log "Exit code: $code"
    log "Log closed."
  else
    printf '%s: %s\n' "$PRODUCT setup" "$*" >&2
  fi
  exit "$code"
}

default_dir() {
  if [ -n "${BRINDLE_PROGRAM_FILES_DIR:-}" ]; then
    printf '%s' "$BRINDLE_PROGRAM_FILES_DIR/$PRODUCT"
  elif [ "$(id -u)" = 0 ]; then
    printf '%s' "/opt/$PRODUCT"
  else
    printf '%s' "${HOME:-/tmp}/.local/opt/$PRODUCT"
  fi
}

# Inno Setup's /LOG without a file name: "Setup Log <date> #<n>.txt" in the temporary folder.
default_log() {
  n=1
  while :; do
    candidate="${TMPDIR:-/tmp}/Setup Log $(date +%Y-%m-%d) #$(printf '%03d' "$n").txt"
    if [ ! -e "$candidate" ]; then
      printf '%s' "$candidate"
      return
    fi
    n=$((n + 1))
  done
}

main() {
  dir=
  lang=
  want_log=0
  log_arg=
  extra_value=
  extra_seen=0
  unknown_count=0
  extra_name=$(upper "${EXTRA_SWITCH%=}")
  for arg in "$@"; do
    key=${arg%%=*}
    value=
    case $arg in *=*) value=${arg#*=} ;; esac
    case $(upper "$key") in
      /VERYSILENT | /SILENT) silent=1 ;;
      /SP- | /NORESTART | /SUPPRESSMSGBOXES | /NOCANCEL | /NOICONS | /CLOSEAPPLICATIONS) ;;
      /DIR) dir=$value ;;
      /LANG) lang=$value ;;
      /LOG)
        want_log=1
        log_arg=$value
        ;;
      "$extra_name")
        extra_seen=1
        extra_value=$value
        ;;
      *) unknown_count=$((unknown_count + 1)) ;;
    esac
  done

  if [ "$want_log" = 1 ]; then
    log_file=${log_arg:-$(default_log)}
    # In a subshell: a failed redirection of ":" would end this shell at once.
    if ! (: > "$log_file") 2> /dev/null; then
      log_file=
      fail 1 "cannot create the log file"
    fi
  fi
  [ -n "$dir" ] || dir=$(default_dir)

  log "Log opened."
  log "Setup version: $PRODUCT setup package"
  log "Original Setup EXE filename: $0"
  log "Setup command line: $*"
  log "Language: ${lang:-default}"
  if [ "$extra_seen" = 1 ]; then log "Source: $extra_value"; fi
  if [ "$unknown_count" -gt 0 ]; then
    for arg in "$@"; do
      case $(upper "${arg%%=*}") in
        /VERYSILENT | /SILENT | /SP- | /NORESTART | /SUPPRESSMSGBOXES | /NOCANCEL | /NOICONS | \
          /CLOSEAPPLICATIONS | /DIR | /LANG | /LOG | "$extra_name") ;;
        *) log "Ignoring unknown switch: $arg" ;;
      esac
    done
  fi
  log "Dest dir: $dir"

  package=$0
  case $package in -*) package=./$package ;; esac
  if [ ! -r "$package" ]; then fail 1 "cannot read the package $package"; fi
  case $dir in -*) dir=./$dir ;; esac
  mkdir -p "$dir" || fail 4 "cannot create the folder $dir"

  # The payload is unpacked beside its destination first: a corrupt or truncated package
  # fails here and leaves an existing installation untouched.
  staging=$(mktemp -d "$dir/.setup.XXXXXX") || fail 4 "cannot create a staging folder in $dir"
  trap 'rm -rf "$staging"' EXIT
  log "Extracting files."
  # tar stops reading at the archive's end marker, so whether it sees gzip's verdict on the
  # whole stream (length and check sum) is a matter of timing: the stream is tested first.
  if ! errors=$(tail -c "+$PAYLOAD_OFFSET" "$package" | head -c "$PAYLOAD_SIZE" | gzip -t 2>&1); then
    fail 4 "the package is damaged: $errors"
  fi
  if ! errors=$(tail -c "+$PAYLOAD_OFFSET" "$package" | head -c "$PAYLOAD_SIZE" |
    tar -xzf - -C "$staging" --no-same-owner 2>&1); then
    fail 4 "the package is damaged: its files cannot be extracted: $errors"
  fi
  if ! errors=$(cp -R -p "$staging/." "$dir/" 2>&1); then fail 4 "cannot copy the files into $dir: $errors"; fi
  log "Installation process succeeded."
  log "Exit code: 0"
  log "Log closed."
  return 0
}

main "$@"
exit $?
