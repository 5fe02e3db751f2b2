#!/bin/sh
# Stands in for curl: ends as curl does when the host does not resolve.
echo "curl: (6) Could not resolve host: feed" >&2
printf '\nQUOBRIX-STATUS 000\n' >&2
exit 6
