# shellcheck shell=bash disable=SC2154
# Shared by the CPU scripts (sourced): what a process has used so far, and
# the figures printed for a stretch of it.

# Voluntary context switches of all the process's threads so far.
cpu_wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }

# Marks the start or the end of the stretch measured (cpu_mark PID before,
# cpu_mark PID after): fields 14 and 15 of the process's stat line are its
# user and system time in clock ticks (the name in field 2 holds no blanks
# here), with the wake-ups and the wall clock beside them.
cpu_mark()
{
  local -a stat
  read -r -a stat < "/proc/$1/stat"
  printf -v "cpu_${2}_user" %s "${stat[13]}"
  printf -v "cpu_${2}_system" %s "${stat[14]}"
  printf -v "cpu_${2}_woke" %s "$(cpu_wakeups "$1")"
  printf -v "cpu_${2}_ns" %s "$(date +%s%N)"
}

# The stretch's processor time as a share of its wall time (100% is one
# core), after LABEL.
cpu_report()
{
  awk -v label="$1" -v u="$((cpu_after_user - cpu_before_user))" -v s="$((cpu_after_system - cpu_before_system))" \
      -v hz="$(getconf CLK_TCK)" -v ns="$((cpu_after_ns - cpu_before_ns))" \
      -v w="$((cpu_after_woke - cpu_before_woke))" 'BEGIN {
    cpu = (u + s) / hz; wall = ns / 1e9
    printf "%suser %.2f s, system %.2f s, wall %.2f s: %.2f%% of one core, %.0f wake-ups a second\n", label, u / hz, s / hz, wall, 100 * cpu / wall, w / wall
  }'
}
