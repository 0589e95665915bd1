#pragma once
// Precompiled header: the Qt headers nearly every file includes.
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
