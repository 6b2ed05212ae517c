#pragma once

#include <map>
#include <string>

#include "remote_files/lircd_conf.h"

namespace velmora::testing {

// Small remotes in lircd.conf's words: one per protocol the conversion knows by name, and
// formats it reads generically: a level a unit (three pulses a frame), a leader whose space lies
// 15 % from the bits' long space with codes of all 0 and all 1 bits, pulse width codes of
// another length, and a pulse distance code whose pulses are shorter than its spaces.
inline const char* const kTestRemotes = R"(
begin remote
  name  nec
  bits           16
  flags SPACE_ENC|CONST_LENGTH
  header       9000  4500
  one           560  1690
  zero          560   560
  ptrail        560
  repeat       9000  2250
  pre_data_bits   16
  pre_data       0x40BF
  gap          108000
      begin codes
          A                        0x00FF
          B                        0x807F
          C                        0x40BF
      end codes
end remote

begin remote
  name  rc5
  bits           13
  flags RC5|CONST_LENGTH
  one           889   889
  zero          889   889
  plead         889
  gap          114000
  toggle_bit_mask 0x800
      begin codes
          A                        0x1001
          B                        0x1002
          C                        0x1003
      end codes
end remote

begin remote
  name  rc6
  bits           16
  flags RC6|CONST_LENGTH
  header       2666   889
  one           444   444
  zero          444   444
  pre_data_bits   21
  pre_data       0x37FF0
  gap          105000
  toggle_bit_mask 0x8000
  rc6_mask    0x100000000
      begin codes
          A                        0x7BF3
          B                        0x7BF2
          C                        0x7BE0
      end codes
end remote

begin remote
  name  sony
  bits           12
  flags SPACE_ENC|CONST_LENGTH
  header       2400   600
  one          1200   600
  zero          600   600
  gap           45000
  min_repeat      2
  frequency    40000
      begin codes
          A                        0xA90
          B                        0x290
          C                        0x490
      end codes
end remote

begin remote
  name  aeha
  bits           24
  flags SPACE_ENC|CONST_LENGTH
  header       3400  1700
  one           425  1275
  zero          425   425
  ptrail        425
  repeat       3400  3400
  pre_data_bits   24
  pre_data       0x400400
  gap          130000
      begin codes
          A                        0x0980A9
          B                        0x0940A5
          C                        0x09C0AD
      end codes
end remote

begin remote
  name  recs80
  bits           10
  flags SPACE_ENC|CONST_LENGTH
  one           158  7590
  zero          158  5060
  ptrail        158
  pre_data_bits   1
  pre_data       0x1
  gap          121440
  toggle_bit_mask 0x200
      begin codes
          A                        0x0C1
          B                        0x0C2
          C                        0x0FF
      end codes
end remote

begin remote
  name  levels
  bits           8
  flags SPACE_ENC|CONST_LENGTH
  one             0   833
  zero          833     0
  pre_data_bits   8
  pre_data       0xA0
  gap          29858
      begin codes
          A                        0x18
          B                        0x19
          C                        0x1B
      end codes
end remote

begin remote
  name  closeleader
  bits            4
  flags SPACE_ENC
  header       2125  1875
  one           625  1625
  zero          625   375
  ptrail        625
  gap          100000
      begin codes
          A                        0x0
          B                        0x7
          C                        0xF
      end codes
end remote

begin remote
  name  pulsewidth
  bits           16
  flags SPACE_ENC|CONST_LENGTH
  header       3000   500
  one          1000   500
  zero          500   500
  gap          60000
      begin codes
          A                        0x1234
          B                        0x1235
          C                        0x9234
      end codes
end remote

begin remote
  name  unknown
  bits           12
  flags SPACE_ENC
  header       3500  2000
  one           300  1300
  zero          300   700
  ptrail        300
  gap           60000
      begin codes
          A                        0x5A1
          B                        0x5A3
          C                        0x7A1
      end codes
end remote
)";

// One of the remotes above by its name.
inline const LircRemote& TestRemote(const std::string& name) {
  static const std::map<std::string, LircRemote> remotes = [] {
    std::map<std::string, LircRemote> out;
    for (LircRemote& r : ParseLircdConf(kTestRemotes, "test").Remotes)
      out[r.Name] = std::move(r);
    return out;
  }();
  return remotes.at(name);
}

}  // namespace velmora::testing
