#!/bin/sh
# Strips a packaged program as Debian's own packages are stripped: every
# symbol not needed to run it, and the .comment and .note sections (the
# compilers' version strings), which lintian reports when they are left in.
# scripts/build-deb.sh makes CPack strip with this.
# Usage: debian-strip.sh FILE...
exec strip --remove-section=.comment --remove-section=.note "$@"
