#pragma once

// Lets a GoogleTest case reach the private members of the class that names it a friend.
#define FRIEND_TEST(suite, name) friend class suite##_##name##_Test
