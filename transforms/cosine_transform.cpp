// (written with the transform it holds)
