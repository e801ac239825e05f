# Queue tests
