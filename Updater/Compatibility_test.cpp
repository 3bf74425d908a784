#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "Updater/DeviceCommands.h"
#include "Updater/ISDUpdater.h"
#include "Updater/testing/FakeComTarget.h"
#include "Updater/testing/UpdaterTestSupport.h"

namespace {

using ::testing::ElementsAre;

const std::string kChecksOn =
    "[DeviceInfo]\nVID=2c5e\nPIDs=0B36,0b37\nModelName=m612\n[Versions]\nFirmwareVersion1=M612_V082511_00\n"
    "[Verifications]\nExactModelMatch=true\nVerifyPIDVID= TRUE \n";

class Compatibility : public ::testing::Test {
 protected:
  JEXDevice record(const std::wstring& name, int32_t type) {
    JEXDevice d;
    d.name = name;
    d.type = type;
    return d;
  }
  void fits(FakeDevice& d, uint16_t product = 0x0B36, const std::string& aio = "M612_V010111_00") {
    d.reply(kIdentifierQuery, identifierReply(0x2C5E, product)).reply(kInformationQuery, informationReply(" X " + aio + " Y"));
  }
  std::vector<std::string> messages() { return world.messagesOf("ISDUpdater::isCompatibleDevice(): "); }

  UpdaterTestWorld world;
  FakeComTarget* target = new FakeComTarget;
  ISDUpdater updater{target};
};

TEST_F(Compatibility, PassesEveryCheckAndLeavesTheStatusAlone) {
  world.writeConfig(kChecksOn);
  fits(target->device(L"p"));
  JEXDevice device = record(L"p", 4);
  int32_t status = -5;
  EXPECT_TRUE(updater.isCompatibleDevice(&world.options, &device, &status));
  EXPECT_EQ(status, -5);
  EXPECT_THAT(messages(), ElementsAre("Verifying device=p", "VerifyPIDVID=TRUE", "ExactModelMatch=TRUE"));
  EXPECT_THAT(target->commandsSent(), ElementsAre(kIdentifierQuery, kInformationQuery));
}

struct Failure {
  const char* why;
  std::function<void(FakeDevice&)> script;
  int32_t networkStatus;
  int32_t otherStatus;
  const char* message;
};

TEST_F(Compatibility, EachFailedCheckGivesItsStatusByDeviceType) {
  world.writeConfig(kChecksOn);
  ReplyBytes fourteenBytes = identifierReply(0x2C5E, 0x0B36);
  fourteenBytes.pop_back();
  const std::vector<Failure> failures = {
      {"silent", [](FakeDevice& d) { d.away(0, 1'000'000); }, 2, 9, "Unable to verify device"},
      {"no identifiers", [](FakeDevice&) {}, 3, 10, "Unable to read VID and PID from the Device"},
      {"short identifier reply", [&](FakeDevice& d) { d.reply(kIdentifierQuery, fourteenBytes); }, 3, 10,
       "Unable to read VID and PID from the Device"},
      {"vendor", [](FakeDevice& d) { d.reply(kIdentifierQuery, identifierReply(0x8001, 0x0B36)); }, 3, 3,
       "Envalid VID (8001)"},
      {"product", [](FakeDevice& d) { d.reply(kIdentifierQuery, identifierReply(0x2C5E, 0x00FF)); }, 3, 10,
       "Envalid PID (00FF)"},
      {"model", [&](FakeDevice& d) { fits(d, 0x0B37, "m700_V010111_00"); }, 3, 10, "Envalid Model Name (M700)"},
  };
  int n = 0;
  for (const Failure& f : failures) {
    for (int32_t type : {1, 4}) {
      const std::wstring name = std::to_wstring(n++);
      f.script(target->device(name));
      JEXDevice device = record(name, type);
      int32_t status = 0;
      world.clearLog();
      EXPECT_FALSE(updater.isCompatibleDevice(&world.options, &device, &status)) << f.why;
      EXPECT_EQ(status, type == 1 ? f.networkStatus : f.otherStatus) << f.why << " type " << type;
      EXPECT_EQ(messages().back(), f.message) << f.why;
    }
  }
}

TEST_F(Compatibility, ChecksOffSendNothing) {
  world.writeConfig("[Verifications]\nExactModelMatch=yes\nVerifyPIDVID=false\n");
  JEXDevice device = record(L"p", 4);
  int32_t status = 0;
  EXPECT_TRUE(updater.isCompatibleDevice(&world.options, &device, &status));
  EXPECT_TRUE(target->commandsSent().empty());
}

TEST_F(Compatibility, ProductListItemsAreNotTrimmed) {
  world.writeConfig("[DeviceInfo]\nVID=2C5E\nPIDs=0123, 4567\n[Verifications]\nExactModelMatch=false\nVerifyPIDVID=TRUE,FALSE\n");
  JEXDevice first = record(L"first", 4);
  JEXDevice second = record(L"second", 4);
  target->device(L"first").reply(kIdentifierQuery, identifierReply(0x2C5E, 0x0123));
  target->device(L"second").reply(kIdentifierQuery, identifierReply(0x2C5E, 0x4567));
  int32_t status = 0;
  EXPECT_TRUE(updater.isCompatibleDevice(&world.options, &first, &status));
  EXPECT_FALSE(updater.isCompatibleDevice(&world.options, &second, &status));
  EXPECT_EQ(status, 10);
}

TEST_F(Compatibility, AioVersionWithoutUnderscoreIsTheModelWhole) {
  // Without "_" the device's AIO version is its first two characters.
  world.writeConfig("[DeviceInfo]\nModelName=m6\n[Versions]\nFirmwareVersion1=M612_V082511_00\n"
                    "[Verifications]\nExactModelMatch=true\nVerifyPIDVID=false\n");
  target->device(L"p").reply(kInformationQuery, informationReply(" X m612 Y"));
  JEXDevice device = record(L"p", 4);
  int32_t status = 0;
  EXPECT_TRUE(updater.isCompatibleDevice(&world.options, &device, &status));
}

TEST_F(Compatibility, MissingRequiredValuesMakeTheDeviceUnfit) {
  JEXDevice device = record(L"p", 1);
  fits(target->device(L"p"));
  const std::pair<std::string, std::string> cases[] = {
      {"[Verifications]\nExactModelMatch=false\n", "No value for VerifyPIDVID in the package configuration"},
      {"[Verifications]\nVerifyPIDVID=false\n", "No value for ExactModelMatch in the package configuration"},
      {"[DeviceInfo]\nPIDs=0B36\n[Verifications]\nVerifyPIDVID=true\nExactModelMatch=false\n", "Envalid VID (2C5E)"},
      {"[Versions]\nFirmwareVersion1=M612_V082511_00\n[Verifications]\nVerifyPIDVID=false\nExactModelMatch=true\n",
       "Envalid Model Name (M612)"},
  };
  for (const auto& [config, message] : cases) {
    world.writeConfig(config);
    world.clearLog();
    int32_t status = 0;
    EXPECT_FALSE(updater.isCompatibleDevice(&world.options, &device, &status)) << message;
    EXPECT_EQ(status, 3) << message;
    EXPECT_EQ(messages().back(), message);
  }
}

class Enumeration : public Compatibility {};

TEST_F(Enumeration, KeepsTheFittingDevicesInTheTargetsOrderWithTheirVersions) {
  world.writeConfig(kChecksOn);
  JEXDevice a = record(L"a", 4);
  a.commText1 = L"usb-1";
  a.commText3 = L"serial";
  a.commFlag1 = true;
  a.commValue = 77;
  a.portName = L"USB001";
  target->enumerable = {record(L"z", 1), a, record(L"silent", 4), record(L"b", 1)};
  fits(target->device(L"z"), 0x0B37, "m612_V020211_01");
  fits(target->device(L"a"));
  target->device(L"silent").away(0, 1'000'000);
  fits(target->device(L"b"), 0x1111);

  ipAddressObject address{L"10.0.0.9", 2};
  IpAddressArray addresses{&address};
  DevicePointerArray* list = nullptr;
  ASSERT_NE(updater.createDeviceList(&list), nullptr);
  EXPECT_EQ(updater.enumerateCompatibleDevices(&world.options, list, &addresses), 0);

  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0]->name, L"z");
  EXPECT_EQ((*list)[0]->currVer, L"M612_V020211_01");
  const JEXDevice& kept = *(*list)[1];
  EXPECT_EQ(kept.name, L"a");
  EXPECT_EQ(kept.currVer, L"M612_V010111_00");
  EXPECT_EQ(kept.commText1, L"usb-1");
  EXPECT_EQ(kept.commText3, L"serial");
  EXPECT_TRUE(kept.commFlag1);
  EXPECT_EQ(kept.commValue, 77);
  EXPECT_EQ(kept.portName, L"USB001");
  EXPECT_EQ(target->lastAddresses(), &addresses);
  EXPECT_EQ(target->listsCreated(), 1);
  EXPECT_EQ(target->listsDestroyed(), 1);  // the target's list, with its records, went back
  EXPECT_THAT(world.messagesOf("ISDUpdater::enumerateCompatibleDevices(): "), ElementsAre("Unable to verify device"));
  updater.destroyDeviceList(&list);
}

TEST_F(Enumeration, AddressesOfDevicesThatFailTheCheckTakeItsStatus) {
  world.writeConfig(kChecksOn);
  JEXDevice namedByPort = record(L"10.0.0.3", 1);
  namedByPort.portName = L"10.0.0.3:9716";
  target->enumerable = {record(L"10.0.0.1", 1), record(L"10.0.0.2", 1), namedByPort, record(L"10.0.0.4", 1)};
  fits(target->device(L"10.0.0.1"));
  fits(target->device(L"10.0.0.2"), 0x0B36, "M700_V010111_00");
  fits(target->device(L"10.0.0.3"), 0x1111);
  target->device(L"10.0.0.4").away(0, 1'000'000);
  // As the target left them: something answered at the first four addresses, nothing at the last.
  ipAddressObject fitting{L"10.0.0.1", 1};
  ipAddressObject otherModel{L" 10.0.0.2\t", 1};
  ipAddressObject otherProduct{L"10.0.0.3:9716", 1};
  ipAddressObject gone{L"10.0.0.4", 1};
  ipAddressObject nobody{L"10.0.0.5", 2};
  IpAddressArray addresses{&fitting, &otherModel, &otherProduct, &gone, &nobody};
  DevicePointerArray* list = nullptr;
  updater.createDeviceList(&list);
  updater.enumerateCompatibleDevices(&world.options, list, &addresses);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0]->name, L"10.0.0.1");
  EXPECT_EQ(fitting.status, 1);
  EXPECT_EQ(otherModel.status, 3);
  EXPECT_EQ(otherProduct.status, 3);
  EXPECT_EQ(gone.status, 2);
  EXPECT_EQ(nobody.status, 2);
  updater.destroyDeviceList(&list);
}

TEST_F(Enumeration, CompatibleDeviceWithUnreadableVersionIsKeptWithAnEmptyOne) {
  world.writeConfig("[DeviceInfo]\nVID=2C5E\nPIDs=0B36\n[Versions]\nFirmwareVersion1=M612_V082511_00\n"
                    "[Verifications]\nExactModelMatch=false\nVerifyPIDVID=true\n");
  target->enumerable = {record(L"a", 4)};
  target->device(L"a").reply(kIdentifierQuery, identifierReply(0x2C5E, 0x0B36));
  DevicePointerArray* list = nullptr;
  updater.createDeviceList(&list);
  updater.enumerateCompatibleDevices(&world.options, list, nullptr);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0]->currVer, L"");
  EXPECT_EQ(target->lastAddresses(), nullptr);
  updater.destroyDeviceList(&list);
}

TEST_F(Enumeration, NothingFound) {
  DevicePointerArray* list = nullptr;
  updater.createDeviceList(&list);
  EXPECT_EQ(updater.enumerateCompatibleDevices(&world.options, list, nullptr), 0);
  EXPECT_TRUE(list->empty());
  EXPECT_EQ(target->listsDestroyed(), 1);
  target->listsCanBeMade = false;
  EXPECT_EQ(updater.enumerateCompatibleDevices(&world.options, list, nullptr), 0);
  EXPECT_THAT(world.messagesOf("ISDUpdater::enumerateCompatibleDevices(): "),
              ElementsAre("Unable to find any devices", "Unable to find any devices"));
  updater.destroyDeviceList(&list);
}

}  // namespace
