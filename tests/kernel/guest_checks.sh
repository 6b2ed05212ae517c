# The kernel IR device against a real kernel (run inside the test kernel by kernel_rig.py):
# rc-loopback's /dev/lirc0, ir-ctl's presses made by the kernel's own encoders, the kernel's own
# decoders as the judge of what the program sends.
. /work/guest_common.sh

# A few codes of each protocol in one table: a press must match its own row among all of them.
# RC-6 6A-20 and Sony 20 share a code, the pair a decoder can take for each other. The full
# sweep of every protocol is scripts/kernel-ir-sweep.sh.
CASES="nec:0x0408 nec:0x0409 necx:0x12340a rc5:0x0110 rc6_mce:0x800f040c sony12:0x010015
jvc:0x0312 sanyo:0x0a1234 rc6_6a_20:0x0a0515 sony20:0x0a0515 rc5x_20:0x0a0c15 imon:0x288195b7
sharp:0x0a1b"
RC5_ROW=3
RC6_MCE_ROW=4

load_receiver
check devices-present $? "no /dev/lirc0 from rc-loopback"
start_judge
# A time-out of our own choosing that every program must leave as it found it.
ir-ctl -d $DEV -t 77000 >/dev/null 2>&1
timeout_now() { ir-ctl -d $DEV --features | sed -n 's/.*Receiving timeout \([0-9]*\).*/\1/p'; }

# --- devices: the node with its driver and abilities
$CLI devices --tsv >/tmp/devices.out 2>&1
grep -q "^/dev/lirc0	kernel IR device	rc-loopback	receive, send$" /tmp/devices.out
check devices-lists-node $? "$(cat /tmp/devices.out)"

# --- learn from one press, match their own row only, send decoded by the kernel as the same
# XMP's row last: ir-ctl has no encoder for it, its presses come from files.
XMP=xmp:0x1e0f0b27
# shellcheck disable=SC2086
write_table $CASES $XMP
row=0
for case in $CASES; do
  protocol=${case%%:*}
  code=${case#*:}
  learn_row $row "$case" >/dev/null 2>&1
  check "learn:$case" $? "$(tail -n 3 /tmp/learn.err)"
  row=$((row + 1))
done
after_learning=$(timeout_now)
[ "$after_learning" = 77000 ]
check timeout-restored-after-learn $? "left at ${after_learning} us, found 77000"

row=0
for case in $CASES; do
  # The same press recorded beside as the kernel's binary samples, for the program's own
  # reading of its protocol (ir-ctl -r would switch the loopback to its learning receiver).
  cat $DEV >/tmp/press.bin &
  recorder=$!
  rows=$(find_rows ir-ctl -d $DEV -S "$case")
  [ "$rows" = "$row " ]
  check "match:$case" $? "matched rows '${rows}', want '$row'"
  kill $recorder
  wait $recorder 2>/dev/null
  if name=$(program_protocol "${case%%:*}"); then
    $CLI capture /tmp/press.bin --explain >/tmp/explain.out 2>&1
    grep -q "protocol: $name," /tmp/explain.out
    check "decode:$case" $? "want $name: $(grep -E '^ *(protocol|format):' /tmp/explain.out | head -n 2 | tr '\n' ' ')"
  fi

  lines=$(wc -l <$JUDGE)
  rows=$(find_rows $CLI send $row --device $DEV)
  sent=$?
  judged "$lines" "${case%%:*}" "${case#*:}"
  check "send:$case" $? "send said '$(cat /tmp/sender.out)'; the kernel decoded: $(tail -n +$((lines + 1)) $JUDGE | grep protocol | tr '\n' ' ')"
  [ "$rows" = "$row " ]
  check "send-found:$case" $? "a second program's find matched '${rows}', want '$row'"
  row=$((row + 1))
done

# --- XMP: learned from a frame, found again when held (the toggle nibble set in the repeats),
# and what is sent decoded by the kernel's xmp decoder as the same scancode
# shellcheck disable=SC2086
set -- $CASES
XMP_ROW=$#
learn_row $XMP_ROW --send=/work/xmp.txt >/dev/null 2>&1
check "learn:$XMP" $? "$(tail -n 3 /tmp/learn.err)"
cat $DEV >/tmp/press.bin &
recorder=$!
rows=$(find_rows ir-ctl -d $DEV --send=/work/xmp-held.txt)
[ "$rows" = "$XMP_ROW " ]
check "match-held:$XMP" $? "matched rows '${rows}', want '$XMP_ROW'"
kill $recorder
wait $recorder 2>/dev/null
$CLI capture /tmp/press.bin --explain >/tmp/explain.out 2>&1
grep -q "protocol: XMP," /tmp/explain.out
check "decode:$XMP" $? "want XMP: $(grep -E '^ *(protocol|format):' /tmp/explain.out | head -n 2 | tr '\n' ' ')"
grep "protocol: XMP," /tmp/explain.out >/tmp/xmp-received.txt
# What is sent, recorded through the same node: the code that came, read as it was read then.
cat $DEV >/tmp/sent.bin &
recorder=$!
lines=$(wc -l <$JUDGE)
$CLI send $XMP_ROW --device $DEV >/tmp/sender.out 2>&1
judged "$lines" xmp "${XMP#*:}"
check "send:$XMP" $? "send said '$(cat /tmp/sender.out)'; the kernel decoded: $(tail -n +$((lines + 1)) $JUDGE | grep protocol | tr '\n' ' ')"
kill $recorder
wait $recorder 2>/dev/null
$CLI capture /tmp/sent.bin --explain 2>&1 | grep "protocol: XMP," >/tmp/xmp-sent.txt
[ -s /tmp/xmp-sent.txt ] && cmp -s /tmp/xmp-received.txt /tmp/xmp-sent.txt
check "send-read:$XMP" $? "received '$(cat /tmp/xmp-received.txt)', sent '$(cat /tmp/xmp-sent.txt)'"
# --- messages of two frames of different codes (two-part codes: the prefix every input sends,
# then the input's own), the two buttons alike in their first frame: each learned from one press
# matches its own row only, and `send` is decoded by the kernel as both frames' codes. The
# presses come from files the rig wrote (kernel_rig.py, TWO_PARTS).
TWO_PART_CLI="velmora-remote-cli --settings /tmp/two-part.ini --language en"
TWO_PARTS="0x5aa5:0x5a1c 0x5aa5:0x5a1d"
two_part() { ir-ctl -d $DEV --send="/work/two-part-$1.txt"; }
{
  printf '[@AppData]\r\nResvThrough=200\r\n'
  row=0
  for parts in $TWO_PARTS; do
    printf '[r%d]\r\nCategory=1\r\nCaption=%s\r\nCommand=cnt?bt=%d\r\n' $row "$parts" $row
    row=$((row + 1))
  done
} >/tmp/two-part.ini
row=0
for parts in $TWO_PARTS; do
  $TWO_PART_CLI learn $row --timeout 20 --device $DEV >/tmp/learn.out 2>/tmp/learn.err &
  pid=$!
  wait_for /tmp/learn.err "Receive Start" 20
  sleep 0.2
  two_part "$parts"
  wait $pid
  check "learn-two-part:$parts" $? "$(tail -n 3 /tmp/learn.err)"
  row=$((row + 1))
done
row=0
for parts in $TWO_PARTS; do
  rows=$(CLI=$TWO_PART_CLI find_rows two_part "$parts")
  [ "$rows" = "$row " ]
  check "match-two-part:$parts" $? "matched rows '${rows}', want '$row'"
  lines=$(wc -l <$JUDGE)
  $TWO_PART_CLI send $row --device $DEV >/tmp/sender.out 2>&1
  judged "$lines" nec "${parts%%:*}" && judged "$lines" nec "${parts#*:}"
  check "send-two-part:$parts" $? "send said '$(cat /tmp/sender.out)'; the kernel decoded: $(tail -n +$((lines + 1)) $JUDGE | grep protocol | tr '\n' ' ')"
  row=$((row + 1))
done

# --- toggle variants: the same button pressed again matches the same row
rows=$(find_rows ir-ctl -d $DEV --send=/work/rc5-toggle.txt)
[ "$rows" = "$RC5_ROW " ]
check toggle:rc5 $? "matched '${rows}', want $RC5_ROW; $(cat /tmp/sender.out)"
rows=$(find_rows ir-ctl -d $DEV -S rc6_mce:0x800f840c)
[ "$rows" = "$RC6_MCE_ROW " ]
check toggle:rc6_mce $? "matched '${rows}', want $RC6_MCE_ROW; $(cat /tmp/sender.out)"

# --- rows learned from a remote's file, not a press: `send` is decoded by the kernel as the
# protocol and scancode the file gives. KERNEL-PROTOCOL:KEYMAP-PROTOCOL:VARIANT:SCANCODE, the
# variant left out where the keymap names none; then buttons of other files,
# KERNEL-PROTOCOL:SCANCODE@FILE@BUTTON: a lircd.conf of an NEC and an RC-5 remote, an IR signals
# file's decoded NECext entry and Pronto's RC-5.
IMPORTS="nec:nec::0x0412 necx:nec:necx:0x12340b nec32:nec:nec32:0x1234560b rc5:rc-5:rc5:0x0111
rc5x_20:rc5::0x0a0c16 rc5_sz:rc-5-sz::0x28c5 rc6_0:rc6:rc6_0:0x0c0d rc6_6a_20:rc6:rc6_6a_20:0x0a0516
rc6_mce:rc6:rc6_mce:0x800f040d sony12:sony:sony12:0x010016 sony15:sony:sony15:0x970016
sony20:sony:sony20:0x0a0b16 jvc:jvc::0x0314 sanyo:sanyo::0x0a1235 sharp:sharp::0x0a1c"
FILE_IMPORTS="nec:0x0408@/tmp/imported.lircd.conf@tv/KEY_POWER
rc5:0x0512@/tmp/imported.lircd.conf@vcr/KEY_STOP necx:0x04f102@/tmp/imported.ir@Power
rc5:0x0739@/tmp/imported.pronto@Mute"
printf 'Filetype: IR signals file\nVersion: 1\n#\nname: Power\ntype: parsed\nprotocol: NECext\naddress: 04 F1 00 00\ncommand: 02 FD 00 00\n' >/tmp/imported.ir
printf 'Mute: 5000 0073 0000 0002 0007 0039\n' >/tmp/imported.pronto
{
  i=0
  for case in $IMPORTS; do
    rest=${case#*:}
    variant=${rest#*:}
    printf '[[protocols]]\nname = "p%d"\nprotocol = "%s"\n' $i "${rest%%:*}"
    [ -n "${variant%%:*}" ] && printf 'variant = "%s"\n' "${variant%%:*}"
    printf '[protocols.scancodes]\n%s = "KEY_%d"\n' "${case##*:}" $i
    i=$((i + 1))
  done
} >/tmp/imported.toml
cat >/tmp/imported.lircd.conf <<'LIRCD'
begin remote
  name  tv
  bits           16
  flags SPACE_ENC|CONST_LENGTH
  header       9000  4500
  one           560  1690
  zero          560   560
  ptrail        560
  repeat       9000  2250
  pre_data_bits   16
  pre_data       0x20DF
  gap          108000
  begin codes
    KEY_POWER    0x10EF
  end codes
end remote
begin remote
  name  vcr
  bits           13
  flags RC5|CONST_LENGTH
  one           889   889
  zero          889   889
  plead         889
  gap          114000
  toggle_bit_mask 0x800
  begin codes
    KEY_STOP     0x1152
  end codes
end remote
LIRCD
IMPORT_CLI="velmora-remote-cli --settings /tmp/imported.ini --language en"
{
  printf '[@AppData]\r\nResvThrough=200\r\n'
  row=0
  for case in $IMPORTS $FILE_IMPORTS; do
    printf '[r%d]\r\nCategory=1\r\nCaption=%s\r\nCommand=cnt?bt=%d\r\n' $row "$case" $row
    row=$((row + 1))
  done
} >/tmp/imported.ini
row=0
for case in $IMPORTS $FILE_IMPORTS; do
  protocol=${case%%:*}
  case $case in
    *@*) rest=${case#*:} code=${rest%%@*} file=${rest#*@} button=${case##*@} file=${file%@*} ;;
    *) file=/tmp/imported.toml code=${case##*:} button=KEY_$row ;;
  esac
  $IMPORT_CLI learn $row --import $file --button "$button" >/tmp/import.out 2>&1
  check "import:$protocol:$code" $? "$(cat /tmp/import.out)"
  lines=$(wc -l <$JUDGE)
  $IMPORT_CLI send $row --device $DEV >/tmp/sender.out 2>&1
  judged "$lines" "$protocol" "$code"
  check "send-imported:$protocol:$code" $? "send said '$(cat /tmp/sender.out)'; the kernel decoded: $(tail -n +$((lines + 1)) $JUDGE | grep protocol | tr '\n' ' ')"
  row=$((row + 1))
done

# --- a held button runs once; the time-out is ours while we receive and found again after
$CLI listen --device $DEV >/tmp/listen.out 2>&1 &
listener=$!
wait_for /tmp/listen.out "Receive Start" 20
during=$(timeout_now)
[ "$during" -lt 77000 ]
check timeout-ours-while-listening $? "${during} us while listening"
ir-ctl -d $DEV -S nec:0x0408 -S nec:0x0408 -S nec:0x0408 -S nec:0x0408 -g 40000
sleep 1
ir-ctl -d $DEV -S sony12:0x010015 -S sony12:0x010015 -S sony12:0x010015 -g 30000
sleep 1
successes=$(grep -c "Receive Success" /tmp/listen.out)
[ "$successes" = 2 ]
check held-runs-once $? "$successes receptions of two held buttons: $(grep -E "Receive (Success|Through)" /tmp/listen.out | cut -c21- | uniq -c | tr '\n' ' ')"
# Another program changes the time-out while we wait: reception goes on, and its value stays.
ir-ctl -d $DEV -t 90000 >/dev/null 2>&1
before=$(grep -c "Receive Success" /tmp/listen.out)
ir-ctl -d $DEV -S jvc:0x0313
sleep 1
[ "$(grep -c "Receive Success" /tmp/listen.out)" -gt "$before" ]
check receives-after-foreign-timeout $? "$(tail -n 5 /tmp/listen.out)"

# SIGNAL stops the listener in order (exit 0); one still there after ten seconds is killed and
# fails. How long it took is printed as a figure, not judged.
stop_listener() {
  start=$(now_ms)
  kill -"$1" $listener
  (sleep 10 && kill -KILL $listener 2>/dev/null) &
  watchdog=$!
  wait $listener
  status=$?
  took=$(($(now_ms) - start))
  kill $watchdog 2>/dev/null
  echo "figure: listen stopped by SIG$1 in ${took} ms (guest time)"
  [ $status = 0 ]
  check "stops-on-sig$1" $? "exit $status after ${took} ms"
}

# --- the module removed and loaded again while listen runs
rmmod rc-loopback
sleep 1.5
insmod /modules/rc-loopback.ko
wait_node
before=$(grep -c "Receive Success" /tmp/listen.out)
tries=40
while [ $tries -gt 0 ]; do
  ir-ctl -d $DEV -S jvc:0x0313 >/dev/null 2>&1
  sleep 0.3
  [ "$(grep -c "Receive Success" /tmp/listen.out)" -gt "$before" ] && break
  tries=$((tries - 1))
done
[ $tries -gt 0 ]
check recovers-after-module-reload $? "$(tail -n 8 /tmp/listen.out)"
grep -q "Receive Error: /dev/lirc0: No such device" /tmp/listen.out
check module-removal-told $? "$(grep -v "Receive Through" /tmp/listen.out | tail -n 8 | tr '\n' ' ')"
# While the module is away, each try to open the node says why it failed.
grep -q "lirc0: no such device" /tmp/listen.out
check module-absence-told $? "$(grep -v "Receive Through" /tmp/listen.out | sort -u -k3 | tr '\n' ' ')"
stop_listener TERM
# The reloaded module starts from the kernel's default; whatever it is, we leave it.
found=$(timeout_now)
$CLI listen --device $DEV >/tmp/listen.out 2>&1 &
listener=$!
wait_for /tmp/listen.out "Receive Start" 20
stop_listener INT
left=$(timeout_now)
[ "$left" = "$found" ]
check timeout-restored-after-listen $? "left at ${left} us, found ${found}"

# --- the node under other names: a udev-style link and a node of our own
ln -s lirc0 /dev/remote-ir
major=$(sed -n 's/^ *\([0-9]*\) lirc$/\1/p' /proc/devices)
mknod /tmp/ir-node c "$major" 0
for node in /dev/remote-ir /tmp/ir-node; do
  $CLI send 0 --device $node >/tmp/send.out 2>&1
  grep -q "^Sent row 0" /tmp/send.out
  check "send-other-name:$node" $? "$(cat /tmp/send.out)"
  rows=$(FIND_DEVICE=$node find_rows ir-ctl -d $DEV -S nec:0x0408)
  [ "$rows" = "0 " ]
  check "find-other-name:$node" $? "matched '${rows}': $(tail -n 3 /tmp/find.err)"
done

# --- a missing node and one denied to the user: the reason, and the exit code the help gives
$CLI send 0 --device /dev/lirc7 >/tmp/send.out 2>&1
status=$?
[ $status = 1 ] && grep -q "no such device" /tmp/send.out
check send-missing $? "exit $status: $(cat /tmp/send.out)"
chgrp video $DEV
chmod 660 $DEV
cp /tmp/velmora.ini /tmp/tester.ini
chown tester /tmp/tester.ini
as_tester() { su tester -c "exec velmora-remote-cli --settings /tmp/tester.ini --language en $*"; }
as_tester send 0 --device $DEV >/tmp/send.out 2>&1
status=$?
[ $status = 1 ] && grep -q "permission denied (the device belongs to group 'video'" /tmp/send.out
check send-denied $? "exit $status: $(cat /tmp/send.out)"
# find and listen tell the same reasons
$CLI find --timeout 2 --device /dev/lirc7 >/tmp/find.out 2>&1
grep -q "no such device" /tmp/find.out
check find-missing $? "$(cat /tmp/find.out)"
as_tester find --timeout 2 --device $DEV >/tmp/find.out 2>&1
grep -q "permission denied" /tmp/find.out
check find-denied $? "$(cat /tmp/find.out)"
su tester -c "echo \$\$ >/tmp/tester.pid; exec velmora-remote-cli --settings /tmp/tester.ini \
  --language en listen --device $DEV" >/tmp/listen.out 2>&1 &
sleep 2.5
kill -INT "$(cat /tmp/tester.pid)"
wait $!
grep -q "permission denied" /tmp/listen.out
check listen-denied $? "$(sort -u -k3 /tmp/listen.out | head -n 4 | tr '\n' ' ')"

kill $JUDGE_PID
