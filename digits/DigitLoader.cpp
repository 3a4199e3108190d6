#include "digits/DigitLoader.h"

#include "app/ProgramState.h"
#include "toolkit/SysUtils.h"

#include <string_view>

int OpenDigitFile() { return DigitFile.Open(DigitFileName); }

void ReadDigitFile()
{
    try {
        std::int32_t count = 0;
        while (!DigitFile.Eof()) {
            const char character = DigitFile.ReadChar();
            count = count + 1;
            if (count > DigitCapacity)
                break; // the byte after the last digit used is not examined
            CurrentDigit = StrToInt(std::string_view(&character, 1));
            if (CurrentDigit == 8)
                CurrentDigit = LastEvenDigit;
            if (CurrentDigit == 9)
                CurrentDigit = LastOddDigit;
            DigitStore[count] = static_cast<std::uint8_t>(CurrentDigit);
            // Which memory a value updates depends on the value stored.
            if (CurrentDigit % 2 == 0)
                LastEvenDigit = CurrentDigit;
            else
                LastOddDigit = CurrentDigit;
        }
    } catch (...) {
        DigitFile.CloseQuietly();
        throw;
    }
    DigitFile.Close();
}
