// Seeds from the clock repeat: the same for every run started in the same second (the
// first seed for the whole minute). Runs meant to differ, such as the tasks of one job
// started together, would then draw the same samples without a word.
#pragma once

namespace rb {

// Marks the seeds as taken by this process for as long as it lives, and tells whether
// another process of the same user, alive now, holds the same mark. The mark is a socket
// name in the abstract namespace of local sockets: no file is made, and it goes with the
// process, however that ends. False where such names are not available.
bool seedsTakenElsewhere(int seed1, int seed2);

}  // namespace rb
