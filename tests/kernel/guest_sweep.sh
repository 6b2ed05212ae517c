# The full sweep (scripts/kernel-ir-sweep.sh runs it inside the test kernel): every protocol
# that the kernel's encoders send, three codes each, all in one table; a row of the table
# printed for each protocol: learned, matched its own row only, sent and decoded by the kernel
# as the same protocol and code, found by a second program.
. /work/guest_common.sh

SWEEP="nec:0x0408 nec:0x0409 nec:0x1b44 necx:0x12340a necx:0x12340b necx:0xa5c01f
nec32:0x12345678 nec32:0x87654321 nec32:0x0f0e0d0c rc5:0x0110 rc5:0x0111 rc5:0x1e3f
rc5x_20:0x0a0c15 rc5x_20:0x0a0c16 rc5x_20:0x1f7f3f rc5_sz:0x2010 rc5_sz:0x2011 rc5_sz:0x2fff
rc6_0:0x0110 rc6_0:0x0111 rc6_0:0xffff rc6_6a_20:0x0a0515 rc6_6a_20:0x0a0516 rc6_6a_20:0xfffff
rc6_6a_24:0x2a0515 rc6_6a_24:0x2a0516 rc6_6a_24:0xffffff
rc6_6a_32:0x12340515 rc6_6a_32:0x12340516 rc6_6a_32:0xfedc0515
rc6_mce:0x800f040c rc6_mce:0x800f040d rc6_mce:0x800f0422
sony12:0x010015 sony12:0x010016 sony12:0x1f007f sony15:0xa50015 sony15:0xa50016
sony15:0xff007f sony20:0x0a0515 sony20:0x0a0516 sony20:0x1fff7f jvc:0x0312 jvc:0x0313
jvc:0xffff sanyo:0x0a1234 sanyo:0x0a1235 sanyo:0x1fffff sharp:0x0a1b sharp:0x0a1c sharp:0x1fff
imon:0x288195b7 imon:0x2881a5b7 imon:0x28a195b7"

load_receiver
start_judge
# shellcheck disable=SC2086
write_table $SWEEP

word() { [ "$1" = 0 ] && echo yes || echo NO; }
row=0
for case in $SWEEP; do
  protocol=${case%%:*}
  learn_row $row "$case" >/dev/null 2>&1
  learned=$?
  rows=$(find_rows ir-ctl -d $DEV -S "$case")
  [ "$rows" = "$row " ]
  matched=$?
  lines=$(wc -l <$JUDGE)
  rows=$(find_rows $CLI send $row --device $DEV)
  [ "$rows" = "$row " ]
  found=$?
  judged "$lines" "$protocol" "${case#*:}"
  sent=$?
  echo "velmora-row: $protocol ${case#*:} learn=$(word $learned) match=$(word $matched)" \
    "sent-decoded=$(word $sent) found=$(word $found)" | tee -a /tmp/rows.txt
  [ $learned = 0 ] || echo "velmora-detail: $case learn: $(tail -n 2 /tmp/learn.err | tr '\n' ' ')"
  [ $sent = 0 ] || echo "velmora-detail: $case sent, the kernel decoded:" \
    "$(tail -n +$((lines + 1)) $JUDGE | grep protocol | sed 's/^[0-9.]*: //' | tr '\n' ' ')"
  row=$((row + 1))
done

echo "velmora-table:"
printf 'velmora-table: %-10s %5s %5s %5s %5s\n' protocol learn match sent found
for protocol in $(echo "$SWEEP" | tr ' ' '\n' | cut -d: -f1 | uniq); do
  total=0 learn=0 match=0 sent=0 found=0
  for line in $(grep "velmora-row: $protocol " /tmp/rows.txt 2>/dev/null | tr ' ' '_'); do
    total=$((total + 1))
    case $line in *learn=yes*) learn=$((learn + 1)) ;; esac
    case $line in *match=yes*) match=$((match + 1)) ;; esac
    case $line in *sent-decoded=yes*) sent=$((sent + 1)) ;; esac
    case $line in *found=yes*) found=$((found + 1)) ;; esac
  done
  printf 'velmora-table: %-10s %2d/%-2d %2d/%-2d %2d/%-2d %2d/%-2d\n' "$protocol" \
    $learn $total $match $total $sent $total $found $total
done
kill $JUDGE_PID
