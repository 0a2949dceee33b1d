#pragma once

// Checks that need file permissions to stop the process, as they stop an
// ordinary user: a file of mode 000, a folder that may be written but not
// read. Root passes them by its capabilities to override permissions
// (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH). Run as root, such a check
// runs again in a child of the test program that keeps uid 0 but has those
// capabilities dropped (setpriv): the child keeps the X authority and root's
// own temporary folders, and meets EACCES as an ordinary user does.
namespace OrdinaryUser {

// True when file permissions stop this process.
bool permissionsApply();

// Runs the current test function with its current row in a child of the
// test program without the permission-override capabilities, waits for it
// (bounded) and fails the test with what the child printed when it did not
// pass.
void runInChild();

} // namespace OrdinaryUser

// Lets the rest of the test function run where file permissions apply: here
// when they do, else in a child without the override (whose result is then
// this function's) and not here.
#define RUN_AS_ORDINARY_USER()                     \
    do {                                           \
        if (!OrdinaryUser::permissionsApply()) {   \
            OrdinaryUser::runInChild();            \
            return;                                \
        }                                          \
    } while (false)
