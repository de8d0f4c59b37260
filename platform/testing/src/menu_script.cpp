// The scripted user in menus.
#include "qvtest/menu_script.h"

#include <gtest/gtest.h>

#include "qvtest/scripted_user.h"
#include "win/hooks.h"
#include "win/menus.h"

namespace qvtest {

// Queues a step that waits for a menu loop to go idle, then picks an item by its text or, given an
// empty text, cancels the menu.
void when_menu(std::string item_text) {
    scripted_user().when_idle(win::MSGF_MENU, "pick \"" + item_text + "\" in a menu",
                              [item_text](win::HWND) {
                                  if (item_text.empty()) {
                                      win::menus::cancel();
                                      return;
                                  }
                                  // A failed pick lists the items on offer in the test failure.
                                  if (!win::menus::pick(item_text)) {
                                      std::string offered;
                                      for (const auto& s : win::menus::tracked_items())
                                          offered += (offered.empty() ? "" : ", ") + s;
                                      ADD_FAILURE() << "The menu has no enabled item \""
                                                    << item_text << "\" [" << offered << "]";
                                      // The menu is cancelled after a failure too, so its loop
                                      // does not go on waiting for input.
                                      win::menus::cancel();
                                  }
                              });
}

}  // namespace qvtest
