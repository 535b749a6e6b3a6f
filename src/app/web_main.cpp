// typeahead in a web page: the keyboard-buffer viewer running on the
// simulated PC inside the page's worker, fed by the visitor's own keys.
#include "app/page_program.h"

int main() {
  ta::web::runInPage();
}
