# shellcheck shell=bash
# Sourced by the Slurm test: a one-node Slurm cluster of its own in a
# directory, from the Debian packages, without systemd. MUNGE with its own
# key and socket, slurmctld and slurmd in the foreground as children of the
# test's shell, on free ports of 127.0.0.1 only, whatever the machine's host
# name, stopped by their process ids.
#
#   cluster_start DIR CONF_TEMPLATE  sets SLURM_CONF; fails with the logs shown
#   cluster_stop                     cancels every job, stops the daemons
#   cluster_logs                     prints the daemons' logs
#
# Every daemon runs under timeout, so none outlives a test that is killed
# outright.
cluster_dir=
cluster_pids=()
cluster_lifetime=900

# wait_for SECONDS COMMAND...: polls COMMAND every 0.2 s until it succeeds;
# false after SECONDS, or as soon as COMMAND ends with status 2.
wait_for() {
  local deadline=$((SECONDS + $1)) status
  shift
  until "$@"; do
    status=$?
    [ "$status" -ne 2 ] && [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# free_port: a loopback port nothing listens on now (a daemon that loses the
# race to bind it makes cluster_start try new ones).
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
}

cluster_logs() {
  local log
  for log in "$cluster_dir"/log/*; do
    [ -f "$log" ] || continue
    echo "---- $log"
    tail -n 60 "$log"
  done
}

# stop_pid PID: TERM to a daemon's timeout, which passes it on; after 10 s,
# KILL to its process group (timeout's own, holding the daemon).
stop_pid() {
  kill -TERM "$1" 2>/dev/null || return 0
  wait_for 10 eval "! kill -0 $1 2>/dev/null" || kill -KILL -- "-$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# as_localhost COMMAND...: runs COMMAND in a host-name namespace of its own
# where the host is called localhost. slurmctld and slurmd bind their ports
# on the address their host name resolves to (NoInAddrAny), and give up
# where the machine's own name does not resolve; so named, they bind
# 127.0.0.1 whatever the machine is called. unshare and the shell exec, so
# the process id is COMMAND's.
as_localhost() {
  unshare --uts bash -c 'hostname localhost && exec "$@"' as_localhost "$@"
}

node_idle() { [ "$(timeout 5 sinfo -h -n localhost -o %T 2>/dev/null)" = idle ]; }
no_jobs() { [ -z "$(timeout 5 squeue -h -o %i 2>/dev/null)" ]; }

# start_daemons: slurmctld and slurmd on two free ports, until the node is
# idle (false if it is not within 30 s).
start_daemons() {
  local ctld_port slurmd_port
  ctld_port=$(free_port)
  slurmd_port=$(free_port)
  [ "$ctld_port" != "$slurmd_port" ] || return 1
  sed -e "s|@DIR@|$cluster_dir|g" -e "s|@CTLD_PORT@|$ctld_port|" \
    -e "s|@SLURMD_PORT@|$slurmd_port|" "$cluster_template" > "$SLURM_CONF"
  rm -rf "$cluster_dir/state" "$cluster_dir/spool"
  mkdir -p "$cluster_dir/state" "$cluster_dir/spool"
  as_localhost timeout -k 5 "$cluster_lifetime" slurmctld -D -f "$SLURM_CONF" \
    >>"$cluster_dir/log/slurmctld.out" 2>&1 &
  cluster_pids+=($!)
  as_localhost timeout -k 5 "$cluster_lifetime" slurmd -D -N localhost -f "$SLURM_CONF" \
    >>"$cluster_dir/log/slurmd.out" 2>&1 &
  cluster_pids+=($!)
  wait_for 30 daemons_ready
}

# daemons_ready: the node idle; stops the wait at once (exit status 2) when
# a daemon has ended, as when it could not bind its port.
daemons_ready() {
  local pid
  for pid in "${cluster_pids[@]:1}"; do kill -0 "$pid" 2>/dev/null || return 2; done
  node_idle
}

# munge_ready: munged's socket there (exit status 2 when munged has ended).
munge_ready() {
  kill -0 "${cluster_pids[0]}" 2>/dev/null || return 2
  test -S "$cluster_dir/munge/munge.socket"
}

cluster_start() {
  cluster_dir=$1
  cluster_template=$2
  export SLURM_CONF=$cluster_dir/slurm.conf
  # MUNGE hands out credentials to whoever reaches its socket: the socket's
  # folder and those above it searchable by all, none writable by others.
  mkdir -p "$cluster_dir/munge" "$cluster_dir/run" "$cluster_dir/log"
  chmod 755 "$cluster_dir" "$cluster_dir/munge"
  mungekey --create --keyfile="$cluster_dir/munge/munge.key" || return 1
  timeout -k 5 "$cluster_lifetime" munged --foreground --num-threads=4 \
    --key-file="$cluster_dir/munge/munge.key" --socket="$cluster_dir/munge/munge.socket" \
    --pid-file="$cluster_dir/run/munged.pid" --seed-file="$cluster_dir/munge/munged.seed" \
    >>"$cluster_dir/log/munged.log" 2>&1 &
  cluster_pids+=($!)
  if ! wait_for 10 munge_ready; then
    echo "munged did not start"
    cluster_logs
    return 1
  fi
  local attempt
  for attempt in 1 2 3; do
    start_daemons && return 0
    echo "the node was not idle within 30 s, or a daemon ended (attempt $attempt)"
    timeout 5 scontrol show node localhost 2>&1
    stop_pid "${cluster_pids[2]}"
    stop_pid "${cluster_pids[1]}"
    cluster_pids=("${cluster_pids[0]}")
  done
  cluster_logs
  return 1
}

cluster_stop() {
  [ -n "$cluster_dir" ] || return 0
  if [ ${#cluster_pids[@]} -gt 1 ]; then
    scancel --user="$(id -un)" 2>/dev/null
    wait_for 20 no_jobs || echo "jobs still there after scancel"
  fi
  local i
  for ((i = ${#cluster_pids[@]} - 1; i >= 0; i--)); do stop_pid "${cluster_pids[i]}"; done
  cluster_pids=()
}
