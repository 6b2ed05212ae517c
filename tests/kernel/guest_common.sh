# Shared by the guest's check scripts (busybox sh inside the test kernel): the receiver brought
# up, the kernel's own decoder as the judge, and the learn / find / send steps of one press.

CLI="velmora-remote-cli --settings /tmp/velmora.ini --language en"
DEV=/dev/lirc0
JUDGE=/tmp/judge.txt

check() { # NAME STATUS WHY: STATUS 0 passes
  if [ "$2" = 0 ]; then
    echo "velmora-check: PASS $1"
  else
    echo "velmora-check: FAIL $1 $3"
  fi
}

# Milliseconds since boot, to 10 ms.
now_ms() {
  read -r up _ </proc/uptime
  # The hundredths after a 1, so that a leading zero is not read as octal.
  echo $((${up%.*} * 1000 + (1${up#*.} - 100) * 10))
}

wait_for() { # FILE PATTERN SECONDS
  tries=$(($3 * 20))
  while ! grep -q "$2" "$1" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.05
  done
}

wait_node() {
  tries=100
  while [ ! -e $DEV ] && [ $tries -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
  done
  [ -e $DEV ]
}

load_receiver() {
  for m in evdev rc-core $(cd /modules && ls ir-*-decoder.ko | sed 's/\.ko$//') rc-loopback; do
    insmod /modules/$m.ko || echo "insmod $m failed"
  done
  wait_node
  ir-keytable -s rc0 -p all >/dev/null 2>&1
}

# The kernel's decodes, read from the lirc node in scancode mode by ir-keytable.
start_judge() {
  LD_PRELOAD=/usr/libexec/coreutils/libstdbuf.so _STDBUF_O=L ir-keytable -s rc0 -t >$JUDGE 2>&1 &
  JUDGE_PID=$!
}

# Whether the kernel decoded PROTOCOL:CODE after line LINES of the judge's output.
judged() { # LINES PROTOCOL CODE
  want="protocol($2): scancode = $(printf '0x%x' "$3")"
  tries=40
  while ! tail -n +$(($1 + 1)) $JUDGE | grep -qF "$want"; do
    tries=$((tries - 1))
    [ $tries -gt 0 ] || return 1
    sleep 0.05
  done
}

# A settings file with one row for every "protocol:code" given.
write_table() {
  row=0
  {
    printf '[@AppData]\r\nResvThrough=200\r\n'
    for case in "$@"; do
      printf '[r%d]\r\nCategory=1\r\nCaption=%s\r\nCommand=cnt?bt=%d\r\n' $row "$case" $row
      row=$((row + 1))
    done
  } >/tmp/velmora.ini
}

# Learns row ROW from one press sent by ir-ctl: of PROTOCOL:CODE by its encoder, or of the
# frames in FILE.
learn_row() { # ROW PROTOCOL:CODE | ROW --send=FILE
  $CLI learn "$1" --timeout 20 --device $DEV >/tmp/learn.out 2>/tmp/learn.err &
  pid=$!
  wait_for /tmp/learn.err "Receive Start" 20
  sleep 0.2
  case $2 in
    --send=*) ir-ctl -d $DEV "$2" ;;
    *) ir-ctl -d $DEV -S "$2" ;;
  esac
  wait $pid
}

# Runs `find` while SENDER sends, and prints the rows it matched, one a line.
find_rows() { # SENDER...
  $CLI find --timeout 20 --verbose --device "${FIND_DEVICE:-$DEV}" >/tmp/find.out 2>/tmp/find.err &
  pid=$!
  wait_for /tmp/find.err "Receive Start" 20
  # The log line comes just before the wait in poll begins.
  sleep 0.2
  "$@" >/tmp/sender.out 2>&1
  wait $pid
  grep -E '^[0-9]+	' /tmp/find.out | cut -f1 | tr '\n' ' '
}

# The protocol's name as `capture --explain` gives it, for the protocols it is to name.
program_protocol() { # KERNEL-PROTOCOL
  case $1 in
    nec | necx) echo NEC ;;
    rc5 | rc5x_20) echo RC-5 ;;
    rc6_mce | rc6_6a_20) echo RC-6 ;;
    sony12 | sony20) echo "Sony SIRC" ;;
    imon) echo iMON ;;
    sharp) echo Sharp ;;
    xmp) echo XMP ;;
    *) return 1 ;;
  esac
}
