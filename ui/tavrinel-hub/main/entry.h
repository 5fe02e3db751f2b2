#pragma once
// The start centre's entry: the command line picks the role, and the role's
// result is the exit status.

namespace tavrinel_hub {

// 0 success; 1 a failed window, screenshot, worker or receipt; 2 a bad
// command line; the update helper's own status.
int main(int argc, char** argv);

}  // namespace tavrinel_hub
