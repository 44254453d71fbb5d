# The viewer runs its set's panic.bat with the set directory current; run
# anywhere else, this one ends the viewer, and the case fails.
if [ -f kiss.cnf ] && [ -f wide.cnf ]; then
  echo "panic.bat ran in the set directory"
else
  kill "$PPID"
fi
