#!/bin/sh
# Stand-in for MeCab in tests, called as MeCab is: -d DICTIONARY INPUT -o OUTPUT.
#   FAKE_MECAB_RECORD  file that receives the working folder and then each argument, one a line
#   FAKE_MECAB_OUTPUT  file copied to OUTPUT (nothing is written when it is unset)
#   FAKE_MECAB_STATUS  exit status (default 0)
#   FAKE_MECAB_HANG    when set, it never ends (until it is killed) after writing its output
output=
previous=
for argument in "$@"; do
  if [ "$previous" = "-o" ]; then output=$argument; fi
  previous=$argument
done
if [ -n "$FAKE_MECAB_RECORD" ]; then
  pwd > "$FAKE_MECAB_RECORD"
  for argument in "$@"; do printf '%s\n' "$argument" >> "$FAKE_MECAB_RECORD"; done
fi
if [ -n "$FAKE_MECAB_OUTPUT" ] && [ -n "$output" ]; then cp "$FAKE_MECAB_OUTPUT" "$output"; fi
if [ -n "$FAKE_MECAB_HANG" ]; then exec sleep 3600; fi
exit "${FAKE_MECAB_STATUS:-0}"
