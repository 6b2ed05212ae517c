// What reception does alike on both receivers: the receive loop over a scripted device, and
// over the serial device on a scripted port. Each fixture says how its reads come to wait.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "receiver/receive_loop_fixture.h"
#include "receiver/serial_reception_fixture.h"

namespace velmora {
namespace {

template <class Fixture>
class BothReceiversTest : public Fixture {};

using Receivers = ::testing::Types<ReceiveLoopTest, SerialReceptionTest>;
TYPED_TEST_SUITE(BothReceiversTest, Receivers);

TYPED_TEST(BothReceiversTest, ReleasingTheButtonWhileWaitingForASignalClosesTheDevice) {
  this->StarveReadsBeforeOpening();
  std::thread user;
  this->host.OnLog = [&](const std::string& message) {
    if (message != "Open COM")
      return;
    this->StarveReadsOnceOpen();
    user = std::thread([&] {
      while (!this->ReadWaits())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      this->host.ButtonDown = false;
      this->loop.Abort();  // what a click that leaves the button up does
    });
  };

  this->RunUntilLogged("Dummy Wait", 2);
  user.join();

  EXPECT_EQ(this->host.Messages(),
            (std::vector<std::string>{"Open COM", "Receive Start", "Close COM", "Dummy Wait",
                                      "Dummy Wait"}));
  EXPECT_FALSE(this->DeviceOpen());
  EXPECT_FALSE(this->state.PortOpen);
  EXPECT_EQ(this->host.Count("PortClosed"), 1);
  const auto dummy = this->host.TicksOf("Log Dummy Wait");
  EXPECT_EQ(dummy[1] - dummy[0], 1000U) << "the release's abort does not cut the next pause";
}

}  // namespace
}  // namespace velmora
