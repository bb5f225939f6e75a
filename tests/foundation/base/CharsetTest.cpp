// Narrow literals hold GBK bytes.
#include <gtest/gtest.h>

#include <string>

TEST(Charset, ChineseLiteralHoldsGbkBytes)
{
    EXPECT_EQ(std::string("失去连接"), std::string("\xCA\xA7\xC8\xA5\xC1\xAC\xBD\xD3"));
    EXPECT_EQ(std::string("网络启动失败").size(), 12u);
}
