#pragma once

#include <QList>
#include <QObject>

// Makes one test class of a test program.
using TestClassMaker = QObject* (*)();
template <typename Test> QObject* makeTestClass()
{
    return new Test;
}

// The main function of a test program: runs its test classes in turn, in the program's guarded
// application (platform::Application), offscreen as CTest sets it. Test functions named on the
// command line (with or without ":data tag") run in the class that has them; a class that has
// none of them is left out, and a name no class has is a failure. "-except FUNCTION" (repeatable)
// runs every test function but that one: a case CTest runs as an entry of its own, or one that a
// case starts by running the program again.
int runTestClasses(int argc, char** argv, const QList<TestClassMaker>& classes);

// For a program of one class, or of classes whose types are at hand.
template <typename... Tests> int runTests(int argc, char** argv)
{
    return runTestClasses(argc, argv, {&makeTestClass<Tests>...});
}
