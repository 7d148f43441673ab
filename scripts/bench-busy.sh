# Sourced by the bench scripts: one busy process per processor at normal
# priority, as a desktop that compiles beside the viewer is, started and
# stopped around a loaded pass.
busy=()
start_busy() {
  local _
  for _ in $(seq "$(nproc)"); do
    bash -c 'while :; do :; done' &
    busy+=($!)
  done
  sleep 5 # let the load average see them
}
stop_busy() {
  local pid
  for pid in "${busy[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${busy[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  busy=()
}
