// The summary lists every device of the run by its display name with its outcome.
#include "program/wizard/JEXFinish.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/wizard/DialogResources.h"
#include "program/wizard/testing/WizardFixture.h"
#include "ui/ListView.h"

namespace wizard {
namespace {

using FinishTest = wizard_testing::WizardFixture;

// Each device type takes its shown name from a different field. A listed network device shows its
// name, a port device its port, and an addressed device its IP. So Q400 and Q600 both show USB001,
// and Q500 shows 127.0.0.3. An outcome of 1063 is the updated text and 1064 the not-updated text,
// as in the dialog's constants.
TEST_F(FinishTest, ListsEachDeviceByItsDisplayNameWithItsOutcome) {
  struct Row {
    int32_t type;
    const wchar_t* name;
    int32_t status;
    const wchar_t* shown;
    uint32_t outcome;
  } rows[] = {
      {device_type::kNetworkListed, L"Q300", device_status::kUpdated, L"Q300", 1063},
      {device_type::kPort, L"Q400", device_status::kFailed, L"USB001", 1064},
      {device_type::kNetworkAddress, L"Q500", device_status::kNotUpdated, L"127.0.0.3", 1064},
      {device_type::kPort, L"Q600", device_status::kUpdated, L"USB001", 1063},
  };
  // Every device gets the same port and address, so the expected shown name depends only on its
  // type.
  for (const Row& row : rows) {
    JEXDevice device;
    device.type = row.type;
    device.name = row.name;
    device.updateStatus = row.status;
    device.portName = L"USB001";
    device.ipAddress = L"127.0.0.3";
    options.addDeviceToList(device);
  }
  JEXFinish finish(context);
  ASSERT_TRUE(finish.create()) << finish.error();
  const ui::ListView& list = *finish.window()->listView(control::kDeviceList);
  ASSERT_EQ(list.columns().size(), 2u);
  EXPECT_EQ(list.columns()[0].header, text(1056));
  EXPECT_EQ(list.columns()[0].width, 249);
  EXPECT_EQ(list.columns()[1].header, text(1057));
  EXPECT_EQ(list.columns()[1].width, 200);
  for (const ui::ListColumn& column : list.columns()) EXPECT_EQ(column.align, ui::ColumnAlign::Left);
  // Rows appear in the order the devices were added to the options record.
  ASSERT_EQ(list.itemCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.itemText(i, 0), rows[i].shown);
    EXPECT_EQ(list.itemText(i, 1), text(rows[i].outcome));
  }
  // Without distinct texts, the outcome checks above could not tell updated rows from the others.
  EXPECT_NE(text(1063), text(1064));
}

}  // namespace
}  // namespace wizard
