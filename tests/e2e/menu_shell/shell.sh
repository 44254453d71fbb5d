#!/bin/sh
# Stands in for the command shell: says that it ran, with how many
# arguments and in which directory, and returns at once.
echo "shell ran with $# arguments in $(pwd)"
