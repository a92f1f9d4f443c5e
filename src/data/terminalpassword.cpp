#include "data/terminalpassword.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

std::optional<QByteArray> askPasswordOnTerminal(const QString& book)
{
    FILE* terminal = std::fopen("/dev/tty", "r+");
    if (!terminal)
        return std::nullopt;
    const int descriptor = fileno(terminal);
    termios shown{};
    if (tcgetattr(descriptor, &shown) != 0) {
        std::fclose(terminal);
        return std::nullopt;
    }
    // Echo goes off before the prompt shows: an answer typed as soon as the prompt appears is then
    // neither shown nor dropped by the flush of what was typed before.
    termios hidden = shown;
    hidden.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(descriptor, TCSAFLUSH, &hidden);
    std::fprintf(terminal, "Password for the %s: ", book.toUtf8().constData());
    std::fflush(terminal);
    QByteArray password;
    for (int character = std::fgetc(terminal); character != EOF && character != '\n';
         character = std::fgetc(terminal))
        password.append(char(character));
    tcsetattr(descriptor, TCSANOW, &shown);
    std::fputc('\n', terminal);
    std::fclose(terminal);
    return password;
}
