#pragma once
// Every GUI test program runs with one QApplication, made before the first test and destroyed
// after the last (offscreen platform).

#include <QApplication>

QApplication& TestApp();
