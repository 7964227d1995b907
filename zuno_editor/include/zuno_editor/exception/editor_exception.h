#pragma once

#include <stdexcept>
#include <string>

class QString;

namespace zuno::editor {

/// Base of the errors the label engine raises; `what()` is the exact message.
class EditorException : public std::runtime_error
{
public:
    explicit EditorException(const QString &message);
    QString message() const;
};

/// A value of the wrong type where a stored form is read (a text where a number belongs).
class TypeError : public EditorException
{
public:
    using EditorException::EditorException;
};

/// An index or a length outside what the value allows.
class RangeError : public EditorException
{
public:
    using EditorException::EditorException;
};

/// An argument that the operation does not accept.
class ArgumentError : public EditorException
{
public:
    using EditorException::EditorException;
};

/// A text that does not spell a value of the expected form (a serial value with a stray digit).
class FormatError : public EditorException
{
public:
    using EditorException::EditorException;
};

/// An operation called in a state where it has no answer (the extent of no elements).
class StateError : public EditorException
{
public:
    using EditorException::EditorException;
};

} // namespace zuno::editor
