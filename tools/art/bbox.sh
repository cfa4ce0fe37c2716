#!/bin/bash
for p in "$@"; do echo "$(basename $p) $(identify -format '%wx%h' $p) trim=$(convert $p -alpha extract -threshold 1% -format '%@' info:)"; done
