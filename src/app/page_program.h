// The whole life of typeahead in the page: start the program on a fresh
// simulated PC, run it until F2 or F3 ends it, tell the page which keys it
// left queued (no shell reads them next), and start again when the page
// asks. Never returns.
#pragma once

namespace ta::web {

[[noreturn]] void runInPage();

}  // namespace ta::web
